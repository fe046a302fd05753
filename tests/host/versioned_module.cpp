// Nothing but a module file that carries its own version record.
extern "C" [[gnu::visibility("default")]] int HostVersionedModule() { return 1; }
