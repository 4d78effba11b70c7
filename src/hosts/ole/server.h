// korva_ole's automation server: the listening socket, its connections, and the conventions
// of a call (texts, sizes, handles, results) around each method's adapter.
#pragma once

#include <sys/types.h>

#include <string>

// Handles the one request waiting on the connection and sends its reply. False when the
// connection is to be closed: its peer left or sent no whole frame in time, or runs as another
// user than inOwner (refused without a reply).
bool automation_Serve(int inConnection, uid_t inOwner);

// The reply to one request payload.
std::string automation_Reply(const std::string &inRequest);

// Listens on the user's automation socket and has the kernel's message loops accept and serve
// its connections. False with the reason when the socket cannot be made or another server
// answers on it.
bool automation_StartServer(std::string &outReason);
