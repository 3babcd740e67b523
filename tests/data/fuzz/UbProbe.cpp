// A program with undefined behaviour in a library function, built only in
// the sanitizer build: its test shows that the build's checks halt at the
// first fault instead of printing it and going on, as the fuzz tests need.
#include <climits>
#include <cstdio>

int ProbeAdd(int a, int b);

int main(int argc, char**)
{
    const int sum = ProbeAdd(INT_MAX, argc); // argc >= 1: overflows
    std::printf("went on after the fault: %d\n", sum);
    return 0;
}
