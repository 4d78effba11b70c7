// The environment's product registry, the profile file "ECS_Registry.ini" in the user's
// configuration directory: the installed products, the default one, and per product three
// tables of values (strings, paths and symbols) named by sections such as
// "DIOEDA\Products\<product>\paths". One product is open at a time, shared by reference.
#pragma once

#include <string>

struct T_Product;

// The registry's file name as the profile functions take it.
extern const char *const kProductRegistryFile;

// Adds a reference to the open product, or opens the default product (the "DefaultProduct" of
// section "Settings", else the first one listed). Null after a message box when no product is
// registered.
T_Product *OpenProductRegistry();
// Opens the named product (or adds a reference when it is the open one) and makes it the
// default; null when it is not listed or another product is open.
T_Product *OpenProduct(const char *inName);
// Drops a reference; the last one closes the product.
void ReleaseProductRegistry(T_Product *inProduct);

const std::string &ProductName(const T_Product &inProduct);
const std::string &ProductDescription(const T_Product &inProduct);
// A value of the product's tables, its environment variables expanded; false and "" when
// absent. A string missing from the strings table is looked for among the paths.
bool GetProductString(const T_Product &inProduct, const char *inName, std::string &outValue);
bool GetProductPath(const T_Product &inProduct, const char *inName, std::string &outValue);
bool GetProductSymbol(const T_Product &inProduct, const char *inName, std::string &outValue);

// The same for the default product, opened and released around the look-up: "" when there is
// no registry.
std::string DefaultProductString(const char *inName);
std::string DefaultProductSymbol(const char *inName);
// The product's "Root" path without its trailing separator (a root directory keeps it); the
// running program's directory when the product has none; "" when there is no registry.
std::string GetRootDirectory();

// A registry value's environment variables expanded: %NAME% becomes the variable's value, or
// "No" and the name when it is not set; %% becomes %; a % with no partner stays.
std::string ExpandEnvironmentVariables(const std::string &inText);
