// Design trees for tests, written from a small text description in the exact layout the
// Hierarchy Navigator hands over. One statement a line; "#" starts a comment line:
//
//   constant <number> <name> <value>       a global constant record
//   block <name>                           a block definition; the first one is the top
//     net <name> [local|external|global] [unnamed]
//     port <name> [<net>]                  a pin of the definition, standing for the net
//     inst <name> <block> [number <n>] [unnamed]
//       pin <port> [<net>]                 the instance's pin on a port of the placed block
//     table <name>
//       row <cell> <cell>...               the first row is the header
//     spare <count>                        spare records on the block's list
//     attr <id>[@<U1.U2>] <value...>       an attribute of the latest block, net, port,
//                                          instance or pin; @ names its context instances
//                                          from the top by their names
//
// Names are stored as the id-0 attribute of blocks, instances, nets and ports (not with
// "unnamed"). The design's top instance has an unconnected pin on every port of the top block.
// Attribute lists are sorted by id, entries with a context before the plain one.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A line that does not describe a tree: the message names the line.
struct TreeFixtureError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::vector<uint8_t> BuildTreeImage(const std::string &inDescription);
