// The error listing: the design file's text with the messages of each line under it.
#pragma once

#include <cstdio>
#include <string>

// Starts the listing into the open file (named for its title).
void listing_Start(FILE *inFile, const std::string &inName);
// Lists the text analysed since the last call with its messages; nothing without a listing.
void listing_Generate();
// Ends the last page; the caller closes the file.
void listing_Finish();
