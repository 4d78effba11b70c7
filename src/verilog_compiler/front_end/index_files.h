// The two index files a run leaves for the kernel: the dependency index (".dep": the files each
// design file included) written by the front end, and the units index (".units": the unit
// libraries built) written by the code generator. Their paths are fixed for the run.
#pragma once

// A circuit name that is an absolute path is the base of both files (the kernel passes the
// path of its own ".dep" file without the extension); a plain name lies in the output
// directory, or in the working directory when there is none.
void VERILOG_SetIndexPaths(const char *inOutputDir, const char *inCircuit);
// Empty until the paths are set.
const char *VERILOG_DependencyIndexPath();
const char *VERILOG_UnitsIndexPath();
