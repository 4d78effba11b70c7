// The design tree's way from the Hierarchy Navigator to a tool: the request on the bus, the
// named events that order the exchange, and the shared memory the Navigator lays the tree out
// in, which the kit copies into its own blocks.
#pragma once

#include <string>

// The Navigator's objects, named as it names them ("Dio." and "DIO." differ on purpose).
constexpr const char *kTreeBuiltEvent = "Dio.HierNav.Event.Tree";
// The tool's exchange: each name followed by the tool's process id.
constexpr const char *kTreeReadyEvent = "DIO.HierNav.Event.Nav.";
constexpr const char *kTreeReleasedEvent = "DIO.HierNav.Event.NetList.";
constexpr const char *kTreeMapping = "DIO.HierNav.Map.";
// Class 9 details a tool sends the Navigator.
constexpr int kNavigatorDesignNamed = 6;
constexpr int kNavigatorToolFinished = 8;
constexpr int kNavigatorTreeRequest = 13;

// A name of the tool's exchange.
std::string TreeExchangeName(const char *inName, unsigned long inPid);

// Asks the Navigator for the tree of the design (its full path without extension) and loads
// it. False once the reason has been shown; blocks copied before a failure stay loaded until
// FreeDesignTree.
bool GetDesignTree(const std::string &inDesignPath);
