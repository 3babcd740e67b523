/*
 * Copies just the first QuotedPieceLength bytes before blanking control bytes, so long text costs
 * no more.
 */
#include "platform/QuotedPiece.h"

std::string QuotedPiece(std::string_view text)
{
    const bool cut = text.size() > QuotedPieceLength;
    std::string piece(text.substr(0, QuotedPieceLength));
    for (char& c : piece)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    if (cut)
        piece += "...";
    return piece;
}
