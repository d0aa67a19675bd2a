/*
 * Tests the lock and read behaviour of the real file I/O on a one-record table written at t.dbf in
 * the temporary date folder. The fixture shortens the lock timeout so a lock that cannot be had
 * throws after about 50 ms instead of blocking, and restores 30 s afterwards. The tests check that
 * shared locks coexist but shut out an exclusive one, that a table snapshot and a write exclude
 * each other, and that reads are cut at end of file.
 */
#include "tests/support/TempDrives.h"

#include "dbase/codec/DbaseError.h"
#include "dbase/codec/DbfTable.h"
#include "dbase/codec/FileSystem.h"
#include "dbase/codec/PosixFileIo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

using dbase::DbaseError;
using dbase::FileIo;
using dbase::FileSystem;

namespace {

class FileIoLocks : public ::testing::Test {
protected:
    void SetUp() override
    {
        dbase::PosixFileIo::setLockTimeout(std::chrono::milliseconds(50));
        path = drives.dateDir() + "/t.dbf";
        testsupport::TempDrives::writeTableAt(path, {testsupport::field("K", 'C', 3)}, {{"abc"}});
    }
    // Restoring the timeout keeps the shortened wait from leaking into later tests, since it is
    // set through a static call.
    void TearDown() override { dbase::PosixFileIo::setLockTimeout(std::chrono::seconds(30)); }

    std::unique_ptr<FileIo> open() { return FileSystem::real().open(path, FileSystem::Mode::ReadWrite); }

    testsupport::TempDrives drives;
    std::string path;
};

TEST_F(FileIoLocks, ReadersShareAndAWriterExcludes)
{
    auto a = open(), b = open(), c = open();
    a->lock(FileIo::Lock::Shared);
    b->lock(FileIo::Lock::Shared);
    // With two shared locks held, the exclusive request must fail within the 50 ms timeout rather
    // than wait.
    EXPECT_THROW(c->lock(FileIo::Lock::Exclusive), DbaseError);
    a->unlock();
    b->unlock();
    c->lock(FileIo::Lock::Exclusive);
    try {
        // A reader that meets the writer's exclusive lock gets a DbaseError naming the path; the
        // exact message is part of what the test pins down.
        a->lock(FileIo::Lock::Shared);
        FAIL();
    } catch (const DbaseError& e) {
        EXPECT_EQ(std::string(e.what()), path + ": the table is locked by another program");
    }
}

TEST_F(FileIoLocks, ClosingAnotherDescriptorKeepsTheLock)
{
    auto holder = open();
    holder->lock(FileIo::Lock::Exclusive);
    // Opening and closing a second descriptor, and reading through an ifstream, must not release
    // the holder's exclusive lock.
    open().reset(); // another descriptor of the same file, opened and closed
    std::ifstream(path).get();
    EXPECT_THROW(open()->lock(FileIo::Lock::Shared), DbaseError);
}

TEST_F(FileIoLocks, AWriterWaitsForAnOpenSnapshot)
{
    auto table = dbase::DbfTable::open(path);
    auto snap = table->snapshot();
    // An open snapshot holds off beginWrite; once it is reset the write can start, and while the
    // write is held a new snapshot fails.
    EXPECT_THROW(table->beginWrite(), DbaseError);
    snap.reset();
    auto w = table->beginWrite();
    EXPECT_THROW(table->snapshot(), DbaseError);
}

TEST_F(FileIoLocks, ReadsStopAtTheEndOfTheFile)
{
    auto io = open();
    const std::uint64_t size = io->size();
    char buf[64];
    // Asking for 64 bytes two before the end yields 2, and a read past the end yields 0 rather
    // than an error.
    EXPECT_EQ(io->readAt(size - 2, buf, sizeof buf), 2u);
    EXPECT_EQ(io->readAt(size + 10, buf, sizeof buf), 0u);
}

} // namespace
