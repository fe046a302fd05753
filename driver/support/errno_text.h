#pragma once
// The Russian texts of the C library's error numbers: on a Russian Windows the system speaks
// Russian itself, here the C library speaks English. SystemErrorText (file_status.h) answers
// with these on Linux.
#include <string>

namespace halcyra {

// The text of an errno value; one the table lacks reads "Системная ошибка <code>".
std::string ErrnoText(int code);

}  // namespace halcyra
