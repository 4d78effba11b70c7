// The parse of the session's queued design files into its current library node.
#pragma once

class V2K_Session;

// 1 when the parse ended without any reported error, else 0.
int V2K_ParseFile(V2K_Session &ioSession);
