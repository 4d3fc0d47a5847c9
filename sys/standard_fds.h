#pragma once
// A program started with standard input, output or error closed (`2>&-`) would hand those
// numbers to the first files it opens, and its messages would land in them. Called first
// thing in main, before anything opens a descriptor.
namespace sys {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed.
void OpenMissingStandardFds();

}  // namespace sys
