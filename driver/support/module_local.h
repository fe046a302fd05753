#pragma once
// Marks a function that each module linking this library answers for itself. ELF modules share
// one symbol namespace, so such functions are hidden from the dynamic symbol table; a Windows
// module binds its own copy anyway.
#if defined(_WIN32)
#define HALCYRA_MODULE_LOCAL
#else
#define HALCYRA_MODULE_LOCAL [[gnu::visibility("hidden")]]
#endif
