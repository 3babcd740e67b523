// Fuzz target: any bytes read as a field block either give a field or raise
// the reader's error; never a crash, a read past the data or an endless loop.
// A field that was read is written again.
#include "data/DataServices.h"
#include "data/Messfeld.h"
#include "platform/StringList.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

// The reader's question about a point cell gets Yes or No by the input.
class Answers : public DataServices {
public:
    bool yes = true;
    bool AskYesNo(const std::string&, const std::string&) const override { return yes; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    static Answers answers;
    SetDataServices(&answers);
    answers.yes = (data[0] & 1) != 0;
    const int versions[] = {300, 310, 320, 321, 322};
    const int version = versions[(data[0] >> 1) % 5];
    TStringList lines;
    lines.SetText(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    if (lines.Count() == 0)
        return 0;
    CMessfeld field;
    try {
        field.ReadFromText(lines, 0, lines.Count() - 1, version);
    } catch (const std::exception&) {
        return 0;
    }
    int count = 0;
    const std::string text = field.WriteToText(count);
    TStringList again;
    again.SetText(text);
    if (again.Count() != count)
        __builtin_trap();
    return 0;
}
