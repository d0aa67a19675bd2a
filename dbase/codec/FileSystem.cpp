/*
 * Hands out one process-wide PosixFileSystem, built on first use.
 */
#include "FileSystem.h"

#include "PosixFileSystem.h"

namespace dbase {

FileSystem& FileSystem::real()
{
    static PosixFileSystem fs;
    return fs;
}

} // namespace dbase
