// The library half of the undefined-behaviour probe (UbProbe.cpp).
int ProbeAdd(int a, int b)
{
    return a + b;
}
