// The sub-commands of `korvan`. Each takes the arguments after its name and returns
// the process exit status.
#pragma once

namespace kvhost::cli {

int AddOnCommand(int argc, char** argv); // korvan addon resources|export ...
int PartCommand(int argc, char** argv);  // korvan part build|show ...
int RunCommand(int argc, char** argv);   // korvan run ...

} // namespace kvhost::cli
