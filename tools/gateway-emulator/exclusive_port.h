#pragma once
// cpp-httplib opens every listening socket with SO_REUSEPORT, and Linux then lets any other
// socket of the same user that asks for it listen on the same port too, splitting the
// connections between the two. A server that re-binds its port (the emulator after "refuse")
// would share it with whoever took it meanwhile, and a client would reach either. Only
// SO_REUSEADDR here: a port in TIME_WAIT is taken again, a listening one never.
#include <httplib.h>

namespace halcyra::emulator {

inline void ListenAlone(httplib::Server& server) {
  server.set_socket_options([](socket_t socket) {
    int yes = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
}

}  // namespace halcyra::emulator
