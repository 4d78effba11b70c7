/*
 * Loads a product's tables from the registry profile into one cached object and answers look-ups
 * from memory. Opening reads the product list, then the three sections of the chosen product, adds
 * the implied paths and records the product as the default. References are counted: a successful
 * open needs one release, and the last release discards the tables, so the next open reads the
 * file again. The look-ups that take no product make this open and release pair themselves.
 */
#include "product_registry.h"

#include <cstdlib>
#include <memory>
#include <strings.h>
#include <utility>
#include <vector>

#include "kit_messages.h"
#include "platform/library.h"
#include "platform/paths.h"
#include "platform/profile.h"

const char *const kProductRegistryFile = "ECS_Registry.ini";

// A section's values in file order; a look-up takes the last line of a repeated name.
struct T_ValueTable {
    std::string mSection;
    std::vector<std::pair<std::string, std::string>> mEntries;
};

struct T_Product {
    // Successful opens not yet released; the product is destroyed when this falls to 0.
    int mReferences = 0;
    std::string mName;
    std::string mDescription;
    T_ValueTable mPaths;
    T_ValueTable mStrings;
    T_ValueTable mSymbols;
};

namespace {

constexpr const char *kProductList = "DIOEDA\\Products";

// Null until a product is opened and again after its last release. Callers hold plain pointers to
// the object, which become invalid when it is destroyed.
std::unique_ptr<T_Product> sOpenProduct;

std::string registryTrim(const std::string &inText) {
    size_t first = inText.find_first_not_of(" \t");
    if (first == std::string::npos)
        return "";
    return inText.substr(first, inText.find_last_not_of(" \t") - first + 1);
}

// Reads a section: each line split at its first "=" (no "=": an empty value), values expanded.
T_ValueTable registryReadTable(const std::string &inSection) {
    T_ValueTable table;
    table.mSection = inSection;
    std::vector<std::string> lines;
    platform_ReadProfileSectionLines(inSection.c_str(), kProductRegistryFile, lines);
    for (const std::string &line : lines) {
        size_t equal = line.find('=');
        std::string name = registryTrim(line.substr(0, equal));
        std::string value = equal == std::string::npos ? "" : registryTrim(line.substr(equal + 1));
        table.mEntries.emplace_back(name, ExpandEnvironmentVariables(value));
    }
    return table;
}

// Names match without regard to case, so "Bin=a" followed by "bin=b" gives "b". A miss clears
// outValue, so no text of an earlier look-up survives in it.
bool registryFind(const T_ValueTable &inTable, const char *inName, std::string &outValue) {
    for (auto entry = inTable.mEntries.rbegin(); entry != inTable.mEntries.rend(); ++entry) {
        if (strcasecmp(entry->first.c_str(), inName) == 0) {
            outValue = entry->second;
            return true;
        }
    }
    outValue.clear();
    return false;
}

std::string registryProductSection(const std::string &inProduct, const char *inTable) {
    return std::string(kProductList) + "\\" + inProduct + "\\" + inTable;
}

// Paths the installation implies, each added only when missing and when its base is set.
void registryAddDerivedPaths(T_ValueTable &ioPaths) {
    // The order matters: Root is derived before ABEL5DEV, which is based on it. With only Bin set,
    // to "/ecs/bin", Root becomes "/ecs/bin" too and ABEL5DEV is then formed from that.
    static const struct {
        const char *mTarget;
        const char *mBase;
        const char *mName;
    } kDerived[] = {{"Root", "Bin", nullptr},        {"Config", "Bin", "CONFIG"},
                    {"Examples", "Bin", "EXAMPLES"}, {"Tutorial", "Bin", "TUTORIAL"},
                    {"AppNotes", "Bin", "APPNOTES"}, {"ABEL5DEV", "Root", "LIB5"}};
    for (const auto &derived : kDerived) {
        std::string existing;
        std::string base;
        // A target listed with an empty value counts as present and is left alone; an empty base
        // derives nothing.
        if (registryFind(ioPaths, derived.mTarget, existing) ||
            !registryFind(ioPaths, derived.mBase, base) || base.empty())
            continue;
        std::string value =
            derived.mName == nullptr ? base : platform_JoinPath(base, derived.mName);
        ioPaths.mEntries.emplace_back(derived.mTarget, value);
    }
}

} // namespace

// Copies the text in one pass and does not scan inserted values again, so a "%" inside a
// variable's value stays as it is. With X unset, "a%%b%X%c%" gives "a%bNoXc%".
std::string ExpandEnvironmentVariables(const std::string &inText) {
    std::string result;
    size_t at = 0;
    while (at < inText.size()) {
        size_t percent = inText.find('%', at);
        if (percent == std::string::npos) {
            result += inText.substr(at);
            break;
        }
        result += inText.substr(at, percent - at);
        size_t close = inText.find('%', percent + 1);
        if (close == std::string::npos) {
            result += inText.substr(percent);
            break;
        }
        std::string name = inText.substr(percent + 1, close - percent - 1);
        if (name.empty()) {
            result += '%';
        } else {
            const char *value = getenv(name.c_str());
            result += value != nullptr ? std::string(value) : "No" + name;
        }
        at = close + 1;
    }
    return result;
}

T_Product *OpenProduct(const char *inName) {
    if (sOpenProduct) {
        // Another product's name fails until the open one has lost its last reference; the same
        // name in other case is accepted.
        if (strcasecmp(sOpenProduct->mName.c_str(), inName) != 0)
            return nullptr;
        sOpenProduct->mReferences++;
        return sOpenProduct.get();
    }
    T_ValueTable products = registryReadTable(kProductList);
    const std::pair<std::string, std::string> *entry = nullptr;
    // The first listed match wins here, unlike in registryFind, and the entry's spelling, not the
    // caller's, names the sections read below.
    for (const auto &product : products.mEntries) {
        if (strcasecmp(product.first.c_str(), inName) == 0) {
            entry = &product;
            break;
        }
    }
    if (entry == nullptr)
        return nullptr;
    auto product = std::make_unique<T_Product>();
    product->mName = entry->first;
    // A description of fewer than two characters counts as none.
    product->mDescription =
        entry->second.size() < 2 ? entry->first + " (product has no description)" : entry->second;
    product->mStrings = registryReadTable(registryProductSection(entry->first, "strings"));
    product->mPaths = registryReadTable(registryProductSection(entry->first, "paths"));
    registryAddDerivedPaths(product->mPaths);
    product->mSymbols = registryReadTable(registryProductSection(entry->first, "symbols"));
    product->mReferences = 1;
    // The product becomes visible to other calls only once its tables are complete.
    sOpenProduct = std::move(product);
    platform_WriteProfileString("Settings", "DefaultProduct", sOpenProduct->mName.c_str(),
                                kProductRegistryFile);
    return sOpenProduct.get();
}

T_Product *OpenProductRegistry() {
    if (sOpenProduct) {
        sOpenProduct->mReferences++;
        return sOpenProduct.get();
    }
    std::string defaultProduct;
    platform_IniLookup(platform_ProfilePath(kProductRegistryFile), "Settings", "DefaultProduct",
                       defaultProduct);
    // A default of one character or none is ignored. One that is no longer listed makes
    // OpenProduct return null, and the first listed product is opened instead and becomes the new
    // default.
    if (defaultProduct.size() > 1) {
        if (T_Product *product = OpenProduct(defaultProduct.c_str()))
            return product;
    }
    T_ValueTable products = registryReadTable(kProductList);
    if (!products.mEntries.empty())
        return OpenProduct(products.mEntries.front().first.c_str());
    ShowMessageBox("Cohesion HDS", "Error: Cohesion products not registered with system.");
    return nullptr;
}

// Null, or a pointer other than the open product, is ignored. After the last release the caller's
// pointer must not be used again.
void ReleaseProductRegistry(T_Product *inProduct) {
    if (inProduct == nullptr || inProduct != sOpenProduct.get())
        return;
    if (--sOpenProduct->mReferences <= 0)
        sOpenProduct.reset();
}

const std::string &ProductName(const T_Product &inProduct) {
    return inProduct.mName;
}

const std::string &ProductDescription(const T_Product &inProduct) {
    return inProduct.mDescription;
}

bool GetProductString(const T_Product &inProduct, const char *inName, std::string &outValue) {
    return registryFind(inProduct.mStrings, inName, outValue) ||
           registryFind(inProduct.mPaths, inName, outValue);
}

bool GetProductPath(const T_Product &inProduct, const char *inName, std::string &outValue) {
    return registryFind(inProduct.mPaths, inName, outValue);
}

bool GetProductSymbol(const T_Product &inProduct, const char *inName, std::string &outValue) {
    return registryFind(inProduct.mSymbols, inName, outValue);
}

namespace {

std::string registryDefaultValue(bool (*inGet)(const T_Product &, const char *, std::string &),
                                 const char *inName) {
    std::string value;
    if (T_Product *product = OpenProductRegistry()) {
        // The value is copied out before the release, which may destroy the product that holds it.
        inGet(*product, inName, value);
        ReleaseProductRegistry(product);
    }
    return value;
}

} // namespace

std::string DefaultProductString(const char *inName) {
    return registryDefaultValue(GetProductString, inName);
}

std::string DefaultProductSymbol(const char *inName) {
    return registryDefaultValue(GetProductSymbol, inName);
}

std::string GetRootDirectory() {
    T_Product *product = OpenProductRegistry();
    if (product == nullptr)
        return "";
    std::string root;
    if (GetProductPath(*product, "Root", root) && !root.empty()) {
        // Strips both kinds of separator but keeps the first character: "/ecs//" becomes "/ecs",
        // and "/" stays.
        while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
            root.pop_back();
    } else {
        root = platform_ParentDir(platform_GetModulePath(nullptr));
    }
    ReleaseProductRegistry(product);
    return root;
}
