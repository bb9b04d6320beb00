// UTF-8 that comes in pieces, as a stream writes it, made UTF-16 a piece at
// a time. A stream's buffer ends where it is full, not where a character
// does: a character cut at a piece's end waits for the rest of its bytes, so
// that the pieces make what the whole text makes.
#pragma once

#include <string>
#include <string_view>

namespace splash::os {

class Utf8Pieces {
public:
    // The UTF-16 of what waited and `piece`, up to a character cut at its end.
    // Invalid UTF-8 becomes U+FFFD, as in Utf8ToUtf16.
    std::u16string Take(std::string_view piece);
    // What still waits (the text ended inside a character), as U+FFFD.
    std::u16string Rest();

private:
    std::string waiting_;
};

}  // namespace splash::os
