/*
 * Turns a line-by-line text description of a hierarchical design into the bytes of a binary tree
 * image for tests. Builder parses the text into Definition records as it is constructed; build()
 * then gives the records their handles, links them, and has Writer put out the constants and the
 * blocks. A handle is a byte offset within one block, and 0 means "none", which is how lists end.
 * Handles have to be allocated before records or attribute contexts refer to them, so build()
 * works in passes. Faults it finds in the description are thrown as TreeFixtureError.
 */
#include "tree_fixture.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace {

// The order is that of the blocks in the image, since Writer puts them out by index; moving an
// entry changes the format. BLOCK_COUNT has to stay last because it sizes the array.
enum Block {
    DESCRIPTORS,
    INSTANCES,
    NETS,
    PINS,
    PORTS,
    TABLES,
    SPARES,
    DESCRIPTOR_ATTRIBUTES,
    INSTANCE_ATTRIBUTES,
    NET_ATTRIBUTES,
    PIN_ATTRIBUTES,
    PORT_ATTRIBUTES,
    TABLE_CELLS,
    BLOCK_COUNT
};

// Every block starts with its length word and room up to offset 52 (the spare block keeps
// its free list at offset 8), so the top descriptor has handle 52.
constexpr uint32_t kBlockHead = 52;

// The context limits a value to one placement of the block; empty means it holds for every one.
// The line is kept for the message when a context names an unknown instance, and is 0 for the name
// entries build() adds itself.
struct Attribute {
    int mId;
    std::string mContext; // instance names from the top, "." between them
    std::string mValue;
    int mLine;
};

// An empty net, or "-", leaves the pin unconnected.
struct Pin {
    std::string mPort;
    std::string mNet;
    std::vector<Attribute> mAttributes;
    uint32_t mHandle = 0;
};

// An instance with mNamed false gets no name entry in the image, but mName is still what contexts
// and error messages use.
struct Instance {
    std::string mName;
    std::string mBlock;
    uint32_t mNumber = 0;
    bool mNamed = true;
    std::vector<Attribute> mAttributes;
    std::vector<Pin> mPins;
    uint32_t mHandle = 0;
};

// The kind is 0 for a plain net, 1 for an external and 2 for a global one. As with instances, an
// unnamed net keeps its name only for lookups in the description.
struct Net {
    std::string mName;
    uint8_t mKind = 0;
    bool mNamed = true;
    std::vector<Attribute> mAttributes;
    uint32_t mHandle = 0;
};

// An empty net stands for the net with the port's own name, if the block has one.
struct Port {
    std::string mName;
    std::string mNet;
    std::vector<Attribute> mAttributes;
    uint32_t mHandle = 0;
};

struct Table {
    std::string mName;
    std::vector<std::vector<std::string>> mRows;
};

// The first definition is the design's top block. The vectors keep the order of the description,
// which is also the order of the linked lists in the image.
struct Definition {
    std::string mName;
    std::vector<Attribute> mAttributes;
    std::vector<Net> mNets;
    std::vector<Port> mPorts;
    std::vector<Instance> mInstances;
    std::vector<Table> mTables;
    int mSpares = 0;
    uint32_t mHandle = 0;
};

// The number is written as a single byte.
struct Constant {
    int mNumber;
    std::string mName;
    std::string mValue;
};

// Holds one growing byte array for each block. Records are named by offset and not by pointer, so
// handles stay valid when an array moves as it grows.
class Writer {
public:
    Writer() {
        for (auto &block : mBlocks)
            block.assign(kBlockHead, 0);
    }
    uint32_t allocate(int inBlock, size_t inSize) {
        auto &block = mBlocks[inBlock];
        auto handle = static_cast<uint32_t>(block.size());
        // Sizes are rounded up to a multiple of four, so 18 bytes take 20 and each record starts
        // on a word boundary. The new bytes are zero, so a link that is never written already
        // reads as "none".
        block.resize(block.size() + ((inSize + 3) & ~size_t(3)), 0);
        return handle;
    }
    // Stores the value with its lowest byte first. The offset has to lie within the allocated
    // record, as nothing checks it.
    void word(int inBlock, uint32_t inHandle, uint32_t inOffset, uint32_t inValue) {
        for (int i = 0; i < 4; i++)
            mBlocks[inBlock][inHandle + inOffset + i] = static_cast<uint8_t>(inValue >> (8 * i));
    }
    void byte(int inBlock, uint32_t inHandle, uint32_t inOffset, uint8_t inValue) {
        mBlocks[inBlock][inHandle + inOffset] = inValue;
    }
    // One entry of an attribute list; the handle of the entry.
    uint32_t entry(int inBlock, int inId, const std::vector<uint32_t> &inContext,
                   const std::string &inValue) {
        // An entry is the link to the next one at 0, the id at 4, the context count at 5, the
        // context handles from 8 and then the text with its closing null. Two handles and the text
        // "*" need 8 + 8 + 1 + 1 = 18 bytes.
        uint32_t handle = allocate(inBlock, 8 + 4 * inContext.size() + inValue.size() + 1);
        byte(inBlock, handle, 4, static_cast<uint8_t>(inId));
        // Only the low byte of the id is kept.
        byte(inBlock, handle, 5, static_cast<uint8_t>(inContext.size() << 1 | 1));
        // The count sits above a low bit that is set in each entry: two handles give 2 << 1 | 1 =
        // 5 in the byte before them.
        for (size_t k = 0; k < inContext.size(); k++)
            word(inBlock, handle, static_cast<uint32_t>(8 + 4 * k), inContext[k]);
        auto text = static_cast<uint32_t>(8 + 4 * inContext.size());
        std::copy(inValue.begin(), inValue.end(), mBlocks[inBlock].begin() + handle + text);
        return handle;
    }
    std::vector<uint8_t> image(const std::vector<Constant> &inConstants) {
        std::vector<uint8_t> image;
        auto put = [&](uint32_t inValue) {
            for (int i = 0; i < 4; i++)
                image.push_back(static_cast<uint8_t>(inValue >> (8 * i)));
        };
        put(1234);
        put(0);
        put(static_cast<uint32_t>(inConstants.size()));
        // Each constant is its number byte and two null-terminated strings with no padding, so the
        // blocks that follow need not start on a word boundary of the image.
        for (const Constant &constant : inConstants) {
            image.push_back(static_cast<uint8_t>(constant.mNumber));
            image.insert(image.end(), constant.mName.begin(), constant.mName.end());
            image.push_back(0);
            image.insert(image.end(), constant.mValue.begin(), constant.mValue.end());
            image.push_back(0);
        }
        for (auto &block : mBlocks) {
            // The length can only be filled in now that the block has stopped growing. It counts
            // the head too, so a block without records has length 52.
            word(static_cast<int>(&block - mBlocks), 0, 0, static_cast<uint32_t>(block.size()));
            image.insert(image.end(), block.begin(), block.end());
        }
        return image;
    }

private:
    std::vector<uint8_t> mBlocks[BLOCK_COUNT];
};

// Parsing finishes in the constructor, so mDefinitions does not grow afterwards and pointers into
// it stay good throughout build().
class Builder {
public:
    explicit Builder(const std::string &inDescription) { parse(inDescription); }
    std::vector<uint8_t> build();

private:
    [[noreturn]] void fail(int inLine, const std::string &inMessage) const {
        throw TreeFixtureError("line " + std::to_string(inLine) + ": " + inMessage);
    }
    void parse(const std::string &inDescription);
    // Gives the first definition of that name, or null. If a name is used twice, the later block
    // cannot be reached through instances.
    Definition *definition(const std::string &inName) {
        for (Definition &definition : mDefinitions)
            if (definition.mName == inName)
                return &definition;
        return nullptr;
    }
    std::vector<uint32_t> context(const Attribute &inAttribute);
    uint32_t attributes(int inBlock, std::vector<Attribute> inAttributes);

    std::vector<Definition> mDefinitions;
    std::vector<Constant> mConstants;
    Writer mWriter;
};

void Builder::parse(const std::string &inDescription) {
    std::istringstream lines(inDescription);
    std::string line;
    // Points at the attribute list of the latest block, net, port, instance or pin, where the next
    // attr line goes. Each of those statements sets it anew right after its push_back, which may
    // have moved the older elements. A table, row or spare line leaves it alone.
    std::vector<Attribute> *attributes = nullptr;
    for (int number = 1; std::getline(lines, line); number++) {
        std::istringstream words(line);
        std::string keyword;
        // A # starts a comment only as the first character of the first word; further on it is
        // ordinary text.
        if (!(words >> keyword) || keyword[0] == '#')
            continue;
        Definition *current = mDefinitions.empty() ? nullptr : &mDefinitions.back();
        auto need = [&](bool inCondition, const char *inMessage) {
            if (!inCondition)
                fail(number, inMessage);
        };
        std::vector<std::string> rest;
        for (std::string word; words >> word;)
            rest.push_back(word);
        // The search covers every word after the keyword, the name included, so a net called
        // "global" would count as global.
        auto has = [&](const char *inWord) {
            return std::find(rest.begin(), rest.end(), inWord) != rest.end();
        };
        if (keyword == "constant") {
            need(rest.size() >= 2, "constant <number> <name> [<value>]");
            mConstants.push_back({std::stoi(rest[0]), rest[1], rest.size() > 2 ? rest[2] : ""});
        } else if (keyword == "block") {
            need(rest.size() == 1, "block <name>");
            mDefinitions.push_back({rest[0], {}, {}, {}, {}, {}, 0, 0});
            attributes = &mDefinitions.back().mAttributes;
        } else if (keyword == "attr") {
            need(attributes != nullptr && !rest.empty(), "attr <id>[@<path>] <value>");
            std::string id = rest[0];
            size_t at = id.find('@');
            // The value is cut from the line itself and not from the split words, so blanks inside
            // it survive. For "attr 250@U1 *" the id is 250, the context U1 and the value "*";
            // with nothing after the id the value is empty.
            size_t value = line.find(id) + id.size();
            value = line.find_first_not_of(" \t", value);
            attributes->push_back({std::stoi(id.substr(0, at)),
                                   at == std::string::npos ? "" : id.substr(at + 1),
                                   value == std::string::npos ? "" : line.substr(value), number});
        } else {
            need(current != nullptr, "a statement outside a block");
            if (keyword == "net") {
                need(!rest.empty(), "net <name> [kind]");
                // If both words are given, global wins over external.
                uint8_t kind = has("global") ? 2 : has("external") ? 1 : 0;
                current->mNets.push_back({rest[0], kind, !has("unnamed"), {}, 0});
                attributes = &current->mNets.back().mAttributes;
            } else if (keyword == "port") {
                need(!rest.empty(), "port <name> [<net>]");
                current->mPorts.push_back({rest[0], rest.size() > 1 ? rest[1] : "", {}, 0});
                attributes = &current->mPorts.back().mAttributes;
            } else if (keyword == "inst") {
                need(rest.size() >= 2, "inst <name> <block>");
                Instance instance;
                instance.mName = rest[0];
                instance.mBlock = rest[1];
                instance.mNamed = !has("unnamed");
                // The word after "number" is the instance's number; if either is absent the number
                // stays 0.
                auto numberWord = std::find(rest.begin(), rest.end(), "number");
                if (numberWord != rest.end() && numberWord + 1 != rest.end())
                    instance.mNumber = static_cast<uint32_t>(std::stoul(*(numberWord + 1)));
                current->mInstances.push_back(instance);
                attributes = &current->mInstances.back().mAttributes;
            } else if (keyword == "pin") {
                need(!current->mInstances.empty() && !rest.empty(), "pin <port> [<net>]");
                // A pin belongs to the latest instance of the block, so pin lines have to follow
                // their inst line.
                Instance &instance = current->mInstances.back();
                instance.mPins.push_back({rest[0], rest.size() > 1 ? rest[1] : "", {}, 0});
                attributes = &instance.mPins.back().mAttributes;
            } else if (keyword == "table") {
                need(rest.size() == 1, "table <name>");
                current->mTables.push_back({rest[0], {}});
            } else if (keyword == "row") {
                need(!current->mTables.empty(), "row outside a table");
                // Every word is a cell, placed by its position; "-" holds the place of an empty
                // one.
                current->mTables.back().mRows.push_back(rest);
            } else if (keyword == "spare") {
                need(rest.size() == 1, "spare <count>");
                current->mSpares = std::stoi(rest[0]);
            } else {
                fail(number, "unknown statement '" + keyword + "'");
            }
        }
    }
    // build() takes the first definition as the top block, so there has to be at least one.
    if (mDefinitions.empty())
        throw TreeFixtureError("no block");
}

// Follows a path of instance names down from the top block and collects a handle for each step.
// "U1.U2" finds U1 in the first definition, goes on in the block U1 places and finds U2 there. The
// instance handles have to be allocated already, or the list would hold zeros.
std::vector<uint32_t> Builder::context(const Attribute &inAttribute) {
    std::vector<uint32_t> handles;
    if (inAttribute.mContext.empty())
        return handles;
    Definition *inside = &mDefinitions.front();
    std::istringstream names(inAttribute.mContext);
    for (std::string name; std::getline(names, name, '.');) {
        auto found =
            std::find_if(inside->mInstances.begin(), inside->mInstances.end(),
                         [&](const Instance &inInstance) { return inInstance.mName == name; });
        if (found == inside->mInstances.end())
            fail(inAttribute.mLine, "no instance '" + name + "' in " + inside->mName);
        handles.push_back(found->mHandle);
        inside = definition(found->mBlock);
    }
    return handles;
}

// Writes a list sorted by id, context entries first within an id; its first handle.
uint32_t Builder::attributes(int inBlock, std::vector<Attribute> inAttributes) {
    // The list is taken by value, so sorting leaves the caller's order alone. The sort is stable:
    // entries that compare equal stay in the order of the description. A name has id 0 and so
    // comes before the attributes with higher ids.
    std::stable_sort(inAttributes.begin(), inAttributes.end(),
                     [](const Attribute &inA, const Attribute &inB) {
                         if (inA.mId != inB.mId)
                             return inA.mId < inB.mId;
                         return !inA.mContext.empty() && inB.mContext.empty();
                     });
    uint32_t first = 0;
    uint32_t previous = 0;
    for (const Attribute &attribute : inAttributes) {
        uint32_t handle =
            mWriter.entry(inBlock, attribute.mId, context(attribute), attribute.mValue);
        // No handle is ever 0, so 0 marks the first entry here. An empty list returns 0, which the
        // caller can store as a link that leads nowhere.
        if (previous == 0)
            first = handle;
        else
            mWriter.word(inBlock, previous, 0, handle);
        previous = handle;
    }
    return first;
}

// May run only once on a Builder, because a second call would add another set of records to the
// same Writer.
std::vector<uint8_t> Builder::build() {
    // Handles first, so that records and contexts can name each other.
    for (Definition &definition : mDefinitions)
        definition.mHandle = mWriter.allocate(DESCRIPTORS, 52);
    // The top instance is not in the description. It is allocated before the other instances and
    // so takes the first handle of its block.
    uint32_t topInstance = mWriter.allocate(INSTANCES, 28);
    for (Definition &definition : mDefinitions) {
        for (Net &net : definition.mNets)
            net.mHandle = mWriter.allocate(NETS, 32);
        for (Port &port : definition.mPorts)
            port.mHandle = mWriter.allocate(PORTS, 16);
        for (Instance &instance : definition.mInstances) {
            instance.mHandle = mWriter.allocate(INSTANCES, 28);
            for (Pin &pin : instance.mPins)
                pin.mHandle = mWriter.allocate(PINS, 24);
        }
    }
    // Gives the first net of that name in the block, or null.
    auto netNamed = [](Definition &inDefinition, const std::string &inName) -> Net * {
        for (Net &net : inDefinition.mNets)
            if (net.mName == inName)
                return &net;
        return nullptr;
    };
    // The top instance places the first block and carries that block's name. Its links to a parent
    // and to a next instance stay 0.
    mWriter.word(INSTANCES, topInstance, 8, mDefinitions.front().mHandle);
    mWriter.word(INSTANCES, topInstance, 20,
                 attributes(INSTANCE_ATTRIBUTES, {{0, "", mDefinitions.front().mName, 0}}));
    // Records the first instance that places each block. The top block starts with the top
    // instance, which a later placement cannot displace.
    std::map<std::string, uint32_t> firstPlacing = {{mDefinitions.front().mName, topInstance}};
    for (size_t d = 0; d < mDefinitions.size(); d++) {
        Definition &definition = mDefinitions[d];
        uint32_t handle = definition.mHandle;
        if (d + 1 < mDefinitions.size())
            mWriter.word(DESCRIPTORS, handle, 0, mDefinitions[d + 1].mHandle);
        // The name is added to a copy, so the parsed definition stays as it was described.
        std::vector<Attribute> named = definition.mAttributes;
        named.push_back({0, "", definition.mName, 0});
        mWriter.word(DESCRIPTORS, handle, 40, attributes(DESCRIPTOR_ATTRIBUTES, named));
        uint32_t previousSpare = 0;
        for (int i = 0; i < definition.mSpares; i++) {
            uint32_t spare = mWriter.allocate(SPARES, 8);
            // The lists built in this way share a pattern: the first record is linked from its
            // owner, each later one from the record before it. Here the owner's link is at offset
            // 8 of the descriptor and the others at offset 0 of the spare.
            mWriter.word(previousSpare == 0 ? DESCRIPTORS : SPARES,
                         previousSpare == 0 ? handle : previousSpare, previousSpare == 0 ? 8 : 0,
                         spare);
            previousSpare = spare;
        }
        for (size_t n = 0; n < definition.mNets.size(); n++) {
            Net &net = definition.mNets[n];
            mWriter.word(NETS, net.mHandle, 0, handle);
            if (n + 1 < definition.mNets.size())
                mWriter.word(NETS, net.mHandle, 4, definition.mNets[n + 1].mHandle);
            mWriter.byte(NETS, net.mHandle, 28, net.mKind);
            std::vector<Attribute> list = net.mAttributes;
            // An unnamed net simply has no entry with id 0.
            if (net.mNamed)
                list.push_back({0, "", net.mName, 0});
            mWriter.word(NETS, net.mHandle, 12, attributes(NET_ATTRIBUTES, list));
        }
        if (!definition.mNets.empty())
            mWriter.word(DESCRIPTORS, handle, 20, definition.mNets.front().mHandle);
        for (Port &port : definition.mPorts) {
            // A port without a net of its own looks for one with its name and stays unconnected if
            // there is none. A net that is given but does not exist is an error.
            if (!port.mNet.empty() || netNamed(definition, port.mName) != nullptr) {
                Net *net = netNamed(definition, port.mNet.empty() ? port.mName : port.mNet);
                if (net == nullptr)
                    throw TreeFixtureError("port " + port.mName + ": no net " + port.mNet);
                mWriter.word(PORTS, port.mHandle, 4, net->mHandle);
            }
            std::vector<Attribute> list = port.mAttributes;
            list.push_back({0, "", port.mName, 0});
            mWriter.word(PORTS, port.mHandle, 12, attributes(PORT_ATTRIBUTES, list));
        }
        // Threads the pins on a net together across all instances of the block: the net's offset 8
        // leads to the first pin, and each pin's offset 12 to the next. With pins a and b on one
        // net, the net points to a and a points to b.
        std::map<uint32_t, uint32_t> lastPinOnNet;
        for (size_t i = 0; i < definition.mInstances.size(); i++) {
            Instance &instance = definition.mInstances[i];
            // The loop variable hides the member function of the same name, hence this->.
            Definition *placed = this->definition(instance.mBlock);
            if (placed == nullptr)
                throw TreeFixtureError("instance " + instance.mName + ": no block " +
                                       instance.mBlock);
            // emplace does nothing when the key is already there, so the earliest placement stays.
            firstPlacing.emplace(placed->mName, instance.mHandle);
            mWriter.word(INSTANCES, instance.mHandle, 0, handle);
            if (i + 1 < definition.mInstances.size())
                mWriter.word(INSTANCES, instance.mHandle, 4, definition.mInstances[i + 1].mHandle);
            mWriter.word(INSTANCES, instance.mHandle, 8, placed->mHandle);
            mWriter.word(INSTANCES, instance.mHandle, 24, instance.mNumber);
            if (!instance.mPins.empty())
                mWriter.word(INSTANCES, instance.mHandle, 16, instance.mPins.front().mHandle);
            std::vector<Attribute> list = instance.mAttributes;
            if (instance.mNamed)
                list.push_back({0, "", instance.mName, 0});
            mWriter.word(INSTANCES, instance.mHandle, 20, attributes(INSTANCE_ATTRIBUTES, list));
            for (size_t p = 0; p < instance.mPins.size(); p++) {
                Pin &pin = instance.mPins[p];
                // Pins are matched to the placed block's ports by name, so their order is free and
                // ports may be left without a pin.
                auto port =
                    std::find_if(placed->mPorts.begin(), placed->mPorts.end(),
                                 [&](const Port &inPort) { return inPort.mName == pin.mPort; });
                if (port == placed->mPorts.end())
                    throw TreeFixtureError("pin " + instance.mName + "-" + pin.mPort + ": no port");
                mWriter.word(PINS, pin.mHandle, 0, instance.mHandle);
                if (p + 1 < instance.mPins.size())
                    mWriter.word(PINS, pin.mHandle, 4, instance.mPins[p + 1].mHandle);
                mWriter.word(PINS, pin.mHandle, 16, port->mHandle);
                mWriter.word(PINS, pin.mHandle, 20, attributes(PIN_ATTRIBUTES, pin.mAttributes));
                // The pin is already linked to its instance and port here, so an unconnected one
                // is only kept off the net's pin list.
                if (pin.mNet.empty() || pin.mNet == "-")
                    continue;
                Net *net = netNamed(definition, pin.mNet);
                if (net == nullptr)
                    throw TreeFixtureError("pin " + instance.mName + "-" + pin.mPort + ": no net " +
                                           pin.mNet);
                mWriter.word(PINS, pin.mHandle, 8, net->mHandle);
                auto last = lastPinOnNet.find(net->mHandle);
                if (last == lastPinOnNet.end())
                    mWriter.word(NETS, net->mHandle, 8, pin.mHandle);
                else
                    mWriter.word(PINS, last->second, 12, pin.mHandle);
                lastPinOnNet[net->mHandle] = pin.mHandle;
            }
        }
        if (!definition.mInstances.empty())
            mWriter.word(DESCRIPTORS, handle, 12, definition.mInstances.front().mHandle);
        uint32_t previousTable = 0;
        for (const Table &table : definition.mTables) {
            // Nothing refers to tables ahead of time, so their records are allocated as they are
            // written: next table at 0, name at 4, first row at 8.
            uint32_t record = mWriter.allocate(TABLES, 12);
            mWriter.word(previousTable == 0 ? DESCRIPTORS : TABLES,
                         previousTable == 0 ? handle : previousTable, previousTable == 0 ? 24 : 0,
                         record);
            previousTable = record;
            // The table's name is stored as an entry among the cells.
            mWriter.word(TABLES, record, 4, mWriter.entry(TABLE_CELLS, 0, {}, table.mName));
            uint32_t previousRow = 0;
            for (const auto &cells : table.mRows) {
                uint32_t row = mWriter.allocate(TABLES, 8);
                // Tables and rows share a block, so only the handle and the offset depend on
                // whether this is the first row.
                mWriter.word(TABLES, previousRow == 0 ? record : previousRow,
                             previousRow == 0 ? 8 : 0, row);
                previousRow = row;
                uint32_t previousCell = 0;
                for (size_t c = 0; c < cells.size(); c++) {
                    if (cells[c] == "-")
                        continue;
                    // The id of a cell is its column, so a skipped "-" leaves a gap: "row a - c"
                    // stores ids 0 and 2.
                    uint32_t cell = mWriter.entry(TABLE_CELLS, static_cast<int>(c), {}, cells[c]);
                    mWriter.word(previousCell == 0 ? TABLES : TABLE_CELLS,
                                 previousCell == 0 ? row : previousCell, previousCell == 0 ? 4 : 0,
                                 cell);
                    previousCell = cell;
                }
            }
        }
    }
    // The design's top instance places the top block with a pin on each of its ports, which
    // nothing connects above.
    const std::vector<Port> &topPorts = mDefinitions.front().mPorts;
    uint32_t previousTopPin = 0;
    for (const Port &port : topPorts) {
        uint32_t pin = mWriter.allocate(PINS, 24);
        // The top instance heads its pin list at offset 16, and the pins link on at offset 4, as
        // for any other instance. Their net links stay 0.
        mWriter.word(previousTopPin == 0 ? INSTANCES : PINS,
                     previousTopPin == 0 ? topInstance : previousTopPin,
                     previousTopPin == 0 ? 16 : 4, pin);
        mWriter.word(PINS, pin, 0, topInstance);
        mWriter.word(PINS, pin, 16, port.mHandle);
        previousTopPin = pin;
    }
    // This has to wait until all instances have been seen, as a block may be placed by one
    // described later. A block that is never placed keeps 0 here.
    for (Definition &definition : mDefinitions) {
        auto first = firstPlacing.find(definition.mName);
        if (first != firstPlacing.end())
            mWriter.word(DESCRIPTORS, definition.mHandle, 4, first->second);
    }
    return mWriter.image(mConstants);
}

} // namespace

// The description is parsed as the temporary Builder is made, so a faulty statement throws before
// anything is built.
std::vector<uint8_t> BuildTreeImage(const std::string &inDescription) {
    return Builder(inDescription).build();
}
