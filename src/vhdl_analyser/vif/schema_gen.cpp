// Build-time generator: reads schema.def, checks it (numbering, sizes, counts, names that
// resolve) and writes the schema tables as C++ source and the checked accessors as a header.
// Any fault fails the build.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "vhdl_analyser/vif/schema.h"

namespace {

// Turns schema.def into two C++ texts: lookup tables indexed by number, and inline accessors named
// after the attributes. One T_GenSchema carries all state: gen_Read fills it line by line with
// references still held as text, gen_Resolve turns slots and attribute entries into numbers and
// compares the counts, and gen_Write and gen_WriteAccessors then only read it. That order is
// needed because a line may name something defined further down. A fault found on the way ends in
// gen_Fail, and gen_Output opens the first output only after both texts are complete in memory.
struct T_GenKind {
    std::vector<int> mAttributes;
    std::vector<int> mFlags;
};

// Arrays are indexed by the shared number of types, kinds and classes, or by attribute number. An
// empty name marks a number not yet taken, which is how gen_Name and the attribute branch of
// gen_Read find repeats.
struct T_GenSchema {
    std::string mNames[kVifNameCount];
    std::string mAttributeNames[kVifAttributeCount];
    std::string mSlotNames[kVifAttributeCount];
    int mCopyClasses[kVifLastType + 1] = {};
    std::vector<std::string> mLiterals[kVifLastType + 1];
    std::map<int, std::vector<std::string>> mAttributeWords; // kind -> "name:flag"
    // The size stated on the kind line, kind word included: a kind with 4 attributes must state 5.
    std::map<int, int> mDeclaredWords;
    // Class number to its members, first those given as numbers, then those given as names.
    std::map<int, std::pair<std::vector<int>, std::vector<std::string>>> mClasses;
    T_GenKind mKinds[kVifNameCount];
    int mSlots[kVifAttributeCount] = {};
    std::map<std::string, int> mNumbers;
    std::map<std::string, int> mAttributeNumbers;
};

// Exit status 1 is what the build sees as failure. Because the function never returns, callers
// need no return after it: gen_Number goes on to use its iterator only when the name was found.
[[noreturn]] void gen_Fail(const std::string &inText) {
    std::cerr << "schema: " << inText << "\n";
    exit(1);
}

// Looks in the numbering of types, kinds and classes; attributes are not found here. Call it only
// after gen_Read has finished, since the name may stand on a later line than its use.
int gen_Number(const T_GenSchema &inSchema, const std::string &inName) {
    auto found = inSchema.mNumbers.find(inName);
    if (found == inSchema.mNumbers.end())
        gen_Fail("unknown name " + inName);
    return found->second;
}

// Stores both directions, number to name and name to number. A number used twice ends the run, so
// one line cannot replace the table row of another.
void gen_Name(T_GenSchema &ioSchema, int inNumber, const std::string &inName) {
    if (inNumber < 0 || inNumber >= kVifNameCount || !ioSchema.mNames[inNumber].empty())
        gen_Fail("bad or repeated number for " + inName);
    ioSchema.mNames[inNumber] = inName;
    ioSchema.mNumbers[inName] = inNumber;
}

void gen_Read(T_GenSchema &ioSchema, const char *inPath) {
    std::ifstream input(inPath);
    if (!input)
        gen_Fail(std::string("cannot read ") + inPath);
    // These six numbers lie outside the ranges open to data lines (1 to 21, 23 to 206, 208 to
    // 286), so they are named here; otherwise their entries in the name table would be null.
    gen_Name(ioSchema, kVifBadValue, "VIF_BadValue");
    gen_Name(ioSchema, kVifBadNode, "VIF_BadNode");
    gen_Name(ioSchema, kVifLastNode, "VIF_LastNode");
    gen_Name(ioSchema, kUdLastClass, "UD_LastClass");
    gen_Name(ioSchema, kUdLastNode, "UD_LastNode");
    gen_Name(ioSchema, kUdBadValue, "UD_BadValue");
    // Attributes 0 and 193 frame the real ones, 1 to 192, and are refused on an attr line.
    ioSchema.mAttributeNames[0] = "VIF_BadAttribute";
    ioSchema.mAttributeNames[kVifAttributeCount - 1] = "UD_LastAttribute";
    std::string line;
    while (std::getline(input, line)) {
        std::istringstream words(line);
        std::string what, name;
        int number = 0;
        // A blank line yields no word at all. A # starts a comment line even behind leading
        // spaces, but further along a line it is read as an ordinary word.
        if (!(words >> what) || what[0] == '#')
            continue;
        if (!(words >> number >> name))
            gen_Fail("short line: " + line);
        if (what == "type") {
            if (number < kVifFirstType || number >= kVifFirstEnumType)
                gen_Fail("type number " + name);
            words >> ioSchema.mCopyClasses[number];
            gen_Name(ioSchema, number, name);
        } else if (what == "enum") {
            if (number < kVifFirstEnumType || number > kVifLastType)
                gen_Fail("enumeration number " + name);
            // Enumerations share copy class 1, so their line holds only literals. The place of a
            // literal on the line becomes its value, starting at 0: reordering literals renumbers
            // them.
            ioSchema.mCopyClasses[number] = 1;
            for (std::string literal; words >> literal;)
                ioSchema.mLiterals[number].push_back(literal);
            gen_Name(ioSchema, number, name);
        } else if (what == "attr") {
            // Attributes are numbered apart from kinds and never pass through gen_Name, so the
            // range and the repeat are tested here.
            if (number < 1 || number > kVifLastAttribute ||
                !ioSchema.mAttributeNames[number].empty())
                gen_Fail("attribute number " + name);
            ioSchema.mAttributeNames[number] = name;
            ioSchema.mAttributeNumbers[name] = number;
            std::string slot, element;
            // A list slot is two words, which are joined into one text such as "list X" for
            // gen_Resolve to take apart once the names are known.
            words >> slot;
            if (slot == "list")
                words >> element, slot += " " + element;
            ioSchema.mSlotNames[number] = slot;
        } else if (what == "kind") {
            if (number < kVifFirstKind || number > kVifLastKind)
                gen_Fail("kind number " + name);
            words >> ioSchema.mDeclaredWords[number];
            // The map entry of a kind comes into being with its first attribute: a kind line
            // without attributes leaves none and makes the kind count in gen_Resolve fall short.
            for (std::string entry; words >> entry;)
                ioSchema.mAttributeWords[number].push_back(entry);
            gen_Name(ioSchema, number, name);
        } else if (what == "class") {
            if (number < kVifFirstClass || number > kVifLastClass)
                gen_Fail("class number " + name);
            // Taking the reference creates the entry, so even a class without members is counted.
            auto &members = ioSchema.mClasses[number];
            std::string word;
            // Words before a lone slash are member numbers, those behind it member names. Without
            // a slash the whole line is taken as numbers. The names stay text until gen_Write
            // looks them up.
            while (words >> word && word != "/")
                members.first.push_back(std::stoi(word));
            while (words >> word)
                members.second.push_back(word);
            gen_Name(ioSchema, number, name);
        } else {
            gen_Fail("unknown line: " + line);
        }
    }
}

// Fills mSlots and mKinds, which both writers depend on. The slots come first because counting the
// enumerations reads them.
void gen_Resolve(T_GenSchema &ioSchema) {
    int enums = 0, attributes = 0, kinds = 0;
    for (int a = 1; a <= kVifLastAttribute; a++) {
        const std::string &slot = ioSchema.mSlotNames[a];
        if (ioSchema.mAttributeNames[a].empty())
            gen_Fail("attribute " + std::to_string(a) + " missing");
        attributes++;
        // A dash gives 0, a plain name its number and a list the negated number of its element: a
        // list of kind 30 becomes -30.
        if (slot == "-")
            ioSchema.mSlots[a] = 0;
        else if (slot.rfind("list ", 0) == 0)
            ioSchema.mSlots[a] = -gen_Number(ioSchema, slot.substr(5));
        else
            ioSchema.mSlots[a] = gen_Number(ioSchema, slot);
    }
    // DataType describes the schema's own slots; the enumeration types are those a slot holds.
    for (int t = kVifFirstEnumType; t <= kVifLastType; t++) {
        bool held = false;
        // Only a slot holding the enumeration itself matches; a list of it has a negative slot and
        // does not count.
        for (int a = 1; a <= kVifLastAttribute; a++)
            held = held || ioSchema.mSlots[a] == t;
        enums += held;
    }
    for (auto &[kind, entries] : ioSchema.mAttributeWords) {
        kinds++;
        if (static_cast<int>(entries.size()) + 1 != ioSchema.mDeclaredWords[kind])
            gen_Fail("size of " + ioSchema.mNames[kind]);
        // The limit is the row width of the generated tables, so a nineteenth attribute would have
        // no column.
        if (entries.size() > kVifMaxAttributes)
            gen_Fail("too many attributes in " + ioSchema.mNames[kind]);
        for (const std::string &entry : entries) {
            size_t colon = entry.find(':');
            auto found = ioSchema.mAttributeNumbers.find(entry.substr(0, colon));
            // Without a colon, substr returns the whole entry, which may well be a known attribute
            // name, so the colon has to be tested too.
            if (colon == std::string::npos || found == ioSchema.mAttributeNumbers.end())
                gen_Fail("bad attribute " + entry);
            int flag = std::stoi(entry.substr(colon + 1), nullptr, 16);
            // Exactly one bit of each pair must be set: hexadecimal 5, 6, 9 and a pass, while 4
            // lacks a low bit and 7 has both.
            if (((flag & 3) != 1 && (flag & 3) != 2) || ((flag & 12) != 4 && (flag & 12) != 8))
                gen_Fail("bad flag " + entry);
            ioSchema.mKinds[kind].mAttributes.push_back(found->second);
            // Stored flags also carry bit 0x10: an entry ending in :a is written to the table as
            // 26.
            ioSchema.mKinds[kind].mFlags.push_back(0x10 | flag);
        }
        // front() is defined here, since an entry of mAttributeWords exists only once it has an
        // attribute.
        if (ioSchema.mKinds[kind].mAttributes.front() != kVifHasVoid)
            gen_Fail("has_void is not word 1 of " + ioSchema.mNames[kind]);
    }
    // 184 kinds fill 23 to 206, 192 attributes fill 1 to 192 and 79 classes fill 208 to 286, so
    // these counts prove there are no gaps. Extending the schema means changing them together with
    // the limits in schema.h.
    if (kinds != 184 || attributes != 192 || static_cast<int>(ioSchema.mClasses.size()) != 79 ||
        enums != 13)
        gen_Fail("counts " + std::to_string(kinds) + "/" + std::to_string(attributes) + "/" +
                 std::to_string(ioSchema.mClasses.size()) + "/" + std::to_string(enums) +
                 " instead of 184/192/79/13");
}

std::string gen_Quoted(const std::string &inText) {
    return "\"" + inText + "\"";
}

// The two ZERO attributes are picked by number before their slot is looked at. Lists and nodes go
// next, because only the remaining small slots index mCopyClasses; slot 0 has copy class 0 there
// and ends up plain.
int gen_Storage(const T_GenSchema &inSchema, int inAttribute) {
    int slot = inSchema.mSlots[inAttribute];
    if (inAttribute == kVifHasVoid || inAttribute == kVifHasTmp)
        return VIF_STORE_ZERO;
    if (slot < 0)
        return VIF_STORE_LIST;
    if (slot >= kVifFirstKind)
        return VIF_STORE_NODE;
    switch (inSchema.mCopyClasses[slot]) {
    case 3:
    case 4:
    case 5:
        return VIF_STORE_EIGHT;
    case 6:
        return VIF_STORE_TEXT;
    default:
        return VIF_STORE_PLAIN;
    }
}

void gen_Write(const T_GenSchema &inSchema, std::ostream &out) {
    // The include matters to the linker: the extern declarations in schema.h give these const
    // arrays external linkage, which a const at namespace scope lacks by default.
    out << "// Generated from schema.def by vif_schema_gen: edit the data file, not this one.\n"
        << "#include \"vhdl_analyser/vif/schema.h\"\n\n";
    out << "const char *const kVifKindNames[kVifNameCount] = {\n";
    for (const std::string &name : inSchema.mNames)
        out << "    " << (name.empty() ? "nullptr" : gen_Quoted(name)) << ",\n";
    out << "};\n\nconst char *const kVifAttributeNames[kVifAttributeCount] = {\n";
    for (const std::string &name : inSchema.mAttributeNames)
        out << "    " << gen_Quoted(name) << ",\n";
    out << "};\n\nconst int16_t kVifAttributeSlots[kVifAttributeCount] = {";
    for (int slot : inSchema.mSlots)
        out << slot << ", ";
    out << "};\n\nconst uint8_t kVifTypeCopyClasses[kVifLastType + 1] = {";
    for (int copy : inSchema.mCopyClasses)
        out << copy << ", ";
    out << "};\n\nconst uint8_t kVifKindAttributeCounts[kVifNameCount] = {";
    for (const T_GenKind &kind : inSchema.mKinds)
        out << kind.mAttributes.size() << ", ";
    out << "};\n";
    // Writes one row for each number from 0 to 289. C++ fills the columns a row leaves out with
    // zero, so numbers that are not kinds get an empty pair of braces.
    auto rows = [&](const char *inHead, auto inRow) {
        out << "\n" << inHead << " = {\n";
        for (int k = 0; k < kVifNameCount; k++) {
            out << "    {";
            inRow(k);
            out << "},\n";
        }
        out << "};\n";
    };
    rows("const uint8_t kVifKindAttributes[kVifNameCount][kVifMaxAttributes]", [&](int k) {
        for (int a : inSchema.mKinds[k].mAttributes)
            out << a << ", ";
    });
    rows("const uint8_t kVifKindFlags[kVifNameCount][kVifMaxAttributes]", [&](int k) {
        for (int f : inSchema.mKinds[k].mFlags)
            out << f << ", ";
    });
    rows("const int8_t kVifWordIndexes[kVifNameCount][kVifAttributeCount]", [&](int k) {
        const std::vector<int> &attributes = inSchema.mKinds[k].mAttributes;
        for (int a = 0; a < kVifAttributeCount; a++) {
            // Each column is written out, -1 included: a missing one would read as word 0, the
            // kind word. The first attribute of a kind is therefore word 1.
            int word = -1;
            for (size_t i = 0; i < attributes.size(); i++)
                if (attributes[i] == a)
                    word = static_cast<int>(i) + 1;
            // A Real read of a real value sees its stored double.
            if (word < 0 && inSchema.mNames[k] == "real_value" &&
                inSchema.mAttributeNames[a] == "has_real")
                for (size_t i = 0; i < attributes.size(); i++)
                    if (inSchema.mAttributeNames[attributes[i]] == "has_double")
                        word = static_cast<int>(i) + 1;
            out << word << ", ";
        }
    });
    rows("const uint8_t kVifKindStorage[kVifNameCount][kVifMaxAttributes + 1]", [&](int k) {
        // The cast makes the stream print a digit; the enumeration is a byte wide and could
        // otherwise come out as a character.
        out << int(VIF_STORE_ZERO) << ", ";
        for (int a : inSchema.mKinds[k].mAttributes)
            out << gen_Storage(inSchema, a) << ", ";
    });
    // Both forms of member end up as marks in one grid, the row being the class number less 208.
    std::vector<std::vector<int>> members(kVifClassCount, std::vector<int>(kVifNameCount));
    for (auto &[number, lists] : inSchema.mClasses) {
        for (int kind : lists.first)
            members[number - kVifFirstClass][kind] = 1;
        for (const std::string &name : lists.second)
            members[number - kVifFirstClass][gen_Number(inSchema, name)] = 1;
    }
    // A class lists its members' members itself: a lookup needs no closure.
    for (const auto &row : members)
        for (int c = kVifFirstClass; c <= kVifLastClass; c++)
            for (int k = 0; row[c] && k < kVifNameCount; k++)
                if (members[c - kVifFirstClass][k] && !row[k])
                    gen_Fail("class misses " + inSchema.mNames[k] + " of " + inSchema.mNames[c]);
    out << "\nconst uint8_t kVifClassMembers[kVifClassCount][kVifNameCount] = {\n";
    for (const auto &row : members) {
        out << "    {";
        for (int m : row)
            out << m << ",";
        out << "},\n";
    }
    out << "};\n\n";
    // The literal arrays must come before kVifEnumLiterals, which takes their addresses.
    for (int t = kVifFirstEnumType; t <= kVifLastType; t++) {
        out << "static const char *const vif_Literals" << t << "[] = {";
        for (const std::string &literal : inSchema.mLiterals[t])
            out << gen_Quoted(literal) << ", ";
        out << "};\n";
    }
    out << "\nconst uint8_t kVifEnumLiteralCounts[kVifLastType + 1] = {";
    for (const auto &literals : inSchema.mLiterals)
        out << literals.size() << ", ";
    out << "};\n\nconst char *const *const kVifEnumLiterals[kVifLastType + 1] = {";
    for (int t = 0; t <= kVifLastType; t++)
        out << (t < kVifFirstEnumType ? std::string("nullptr") : "vif_Literals" + std::to_string(t))
            << ", ";
    out << "};\n";
}

// The C++ type an accessor of the attribute reads and writes.
std::string gen_ValueType(const T_GenSchema &inSchema, int inAttribute) {
    int slot = inSchema.mSlots[inAttribute];
    if (slot < 0)
        return "vifList";
    if (slot >= kVifFirstKind)
        return "vifNode";
    // The scratch word holds the candidate lists of the analysis.
    if (inAttribute == kVifHasTmp)
        return "vifRef";
    if (slot == kVifFirstType || slot >= kVifFirstEnumType)
        return "int32_t";
    // For the types left over, such as texts and 8-byte values, the node word holds a reference to
    // the value and not the value itself.
    return inSchema.mNames[slot] == "Source_Info" ? "uint32_t" : "vifRef";
}

// Named types, kinds, classes, attributes and enumeration literals, and one checked reader and
// writer per attribute.
void gen_WriteAccessors(const T_GenSchema &inSchema, std::ostream &out) {
    out << "// Generated from schema.def by vif_schema_gen: edit the data file, not this one.\n"
        << "#pragma once\n\n#include \"vhdl_analyser/vif/access.h\"\n\n"
        << "enum T_VifKindName : int32_t {\n";
    for (int k = kVifFirstType; k <= kVifLastClass; k++)
        if (!inSchema.mNames[k].empty())
            out << "    va_" << inSchema.mNames[k] << " = " << k << ",\n";
    out << "};\n\nenum T_VifAttributeName : int32_t {\n";
    for (int a = 1; a <= kVifLastAttribute; a++)
        out << "    vifAttr_" << inSchema.mAttributeNames[a] << " = " << a << ",\n";
    out << "};\n\nnamespace vifEnum {\n";
    // The enumerations are unscoped and share the namespace vifEnum, so a literal repeated in
    // another type would clash in the generated header; it is reported here with its name.
    std::map<std::string, int> literals;
    for (int t = kVifFirstEnumType; t <= kVifLastType; t++) {
        out << "enum " << inSchema.mNames[t] << " : int32_t {";
        for (size_t l = 0; l < inSchema.mLiterals[t].size(); l++) {
            const std::string &literal = inSchema.mLiterals[t][l];
            if (!literals.emplace(literal, t).second)
                gen_Fail("enumeration literal " + literal + " repeated");
            out << " " << literal << " = " << l << ",";
        }
        out << " };\n";
    }
    out << "} // namespace vifEnum\n";
    // Starts at 2: attribute 1, has_void, gets its name in the enumeration but no accessors.
    for (int a = 2; a <= kVifLastAttribute; a++) {
        const std::string &name = inSchema.mAttributeNames[a];
        std::string type = gen_ValueType(inSchema, a);
        std::string where = "T_VifCallSite inWhere = T_VifCallSite()";
        out << "\ninline " << type << " vifGet_" << name << "(vifNode inNode, " << where
            << ") {\n    return static_cast<" << type << ">(vif_GetAttribute(inNode, vifAttr_"
            << name << ", inWhere));\n}\ninline void vifSet_" << name << "(vifNode inNode, " << type
            << " inValue, " << where << ") {\n    vif_SetAttribute(inNode, vifAttr_" << name
            << ", static_cast<uint32_t>(inValue), inWhere);\n}\n";
    }
}

void gen_Output(const char *inPath, const std::string &inText) {
    std::ofstream output(inPath);
    output << inText;
    // Closing flushes the buffer, so a write that fails only then still shows in the stream state
    // tested next.
    output.close();
    if (!output)
        gen_Fail(std::string("cannot write ") + inPath);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        gen_Fail("usage: vif_schema_gen <schema.def> <tables.cpp> <accessors.h>");
    static T_GenSchema schema;
    gen_Read(schema, argv[1]);
    gen_Resolve(schema);
    // Faults found while composing the accessors must surface before the tables are written, hence
    // the two string streams.
    std::ostringstream tables, accessors;
    gen_Write(schema, tables);
    gen_WriteAccessors(schema, accessors);
    gen_Output(argv[2], tables.str());
    gen_Output(argv[3], accessors.str());
    return 0;
}
