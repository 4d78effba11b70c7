// Cross-probing: another program of the user's (a schematic editor's companion) sends a text
// command to show nets, run a menu command word, or load a circuit and run one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The tag a message carries ("TARS").
constexpr uint32_t kCrossProbeTag = 0x54415253;

// Carries out one command text of inSize bytes (no terminator needed); 1 when a command was
// carried out, 0 for another tag, an unknown command or a missing item.
int16_t crossprobe_Dispatch(uint32_t inTag, const char *inData, size_t inSize);
// Dispatches the text left as the default value ("@") of the user's key "KORVA\CrossProbing"
// (which stays there); 0 when there is none.
int16_t crossprobe_ReadRegistry();

// The listening socket "crossprobe" in a directory "korva" of the user's runtime directory
// that only the user may enter; -1 after reporting. The main loop polls it.
int crossprobe_OpenSocket();
// Takes one waiting connection of the listening socket and serves it; -1 when none waits.
int16_t crossprobe_ReceiveOne(int inListening);
// Serves one connection: a peer of another user than inOwner is refused (0); otherwise the
// message (tag and length as 4-byte little-endian numbers, then the text) is dispatched and the
// result sent back as a 4-byte number.
int16_t crossprobe_Serve(int inConnection, uid_t inOwner);
