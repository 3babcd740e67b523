#pragma once
// The print of a field block's text under the field's name, as a project file
// keeps it to tell later whether the field changed: line ends of any kind
// count alike, and a last line without an end is a line. The text may come
// in pieces (a big field's text is never held whole); a CR at the end of one
// piece and an LF at the start of the next are one line end.
#include "platform/FileStamp.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

class BlockPrint {
public:
    explicit BlockPrint(const std::string& name)
    {
        print_.Add(name);
        print_.Add('\n');
    }
    void Add(std::string_view text)
    {
        if (text.empty())
            return;
        std::size_t i = 0;
        if (afterCr_) {
            afterCr_ = false;
            if (text[0] == '\n')
                i = 1;
        }
        // The next CR and the next LF, each found by a search of its own.
        auto next = [&text](char c, std::size_t from) {
            const std::size_t at = text.find(c, from);
            return at == std::string_view::npos ? text.size() : at;
        };
        std::size_t cr = next('\r', i);
        std::size_t lf = next('\n', i);
        while (i < text.size()) {
            if (cr < i)
                cr = next('\r', i);
            if (lf < i)
                lf = next('\n', i);
            const std::size_t end = std::min(cr, lf);
            if (end == text.size()) {
                print_.Add(text.substr(i));
                open_ = true;
                return;
            }
            if (end > i)
                print_.Add(text.substr(i, end - i));
            print_.Add('\n');
            open_ = false;
            i = end + 1;
            if (text[end] == '\r') {
                if (i == text.size())
                    afterCr_ = true;
                else if (text[i] == '\n')
                    ++i;
            }
        }
    }
    std::uint64_t Value() const
    {
        if (!open_)
            return print_.Value();
        BytePrint closed = print_;
        closed.Add('\n');
        return closed.Value();
    }

private:
    BytePrint print_;
    bool open_ = false;
    bool afterCr_ = false;
};
