#include "DbfWriter.h"

#include "ByteOrder.h"
#include "DbaseError.h"
#include "DbfCodec.h"
#include "FileIo.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <utility>

namespace dbase {

namespace {

constexpr std::uint8_t kEndOfFile = 0x1A;

[[noreturn]] void fileError(const std::string& path, const std::string& what) { throw DbaseError(path + ": " + what); }

} // namespace

DbfWriter::DbfWriter(const DbfCodec& codec, std::unique_ptr<FileIo> io, const Layout& layout)
    : codec_(codec), io_(std::move(io)), layout_(layout)
{
}

DbfWriter::~DbfWriter()
{
    try {
        putBack();
    } catch (...) {
        // Nothing to report to from here; the failed write itself was reported.
    }
    io_->unlock();
}

// Runs a step that writes or flushes; when it fails, everything written since beginWrite() goes
// back before the error leaves, so no reader keeps part of a statement. A refused argument
// writes nothing and leaves the choice to the caller: commit() what stands, or let go.
template <class Step>
void DbfWriter::wholeOrNothing(Step step)
{
    try {
        step();
    } catch (const DbaseError& e) {
        const std::string message = e.what();
        try {
            putBack();
        } catch (const std::exception& again) {
            throw DbaseError(message + "; the changes already written could not be put back, the table may hold part of them: " +
                             again.what());
        }
        throw;
    } catch (...) {
        try {
            putBack();
        } catch (...) {
        }
        throw;
    }
}

std::vector<std::uint8_t> DbfWriter::readRecord(std::uint32_t recno)
{
    checkRecno(recno);
    std::vector<std::uint8_t> rec(layout_.recordLength);
    if (io_->readAt(recordOffset(recno), rec.data(), rec.size()) < rec.size())
        fileError(io_->path(), "the file ends inside record " + std::to_string(recno));
    return rec;
}

void DbfWriter::update(std::uint32_t recno, const DbfTable::Changes& changes)
{
    // The record as it stands, with the changes encoded in, goes back in one write: no
    // moment shows a record that holds only part of the change.
    std::vector<std::uint8_t> rec = readRecord(recno);
    std::vector<std::uint8_t> old = rec;
    for (const auto& [field, value] : changes)
        codec_.encode(field, value, rec.data());
    old_.push_back({recordOffset(recno), std::move(old)});
    wholeOrNothing([&] { io_->writeAt(recordOffset(recno), rec.data(), rec.size()); });
}

void DbfWriter::markDeleted(std::uint32_t recno)
{
    checkRecno(recno);
    std::vector<std::uint8_t> old(1);
    if (io_->readAt(recordOffset(recno), old.data(), 1) < 1)
        fileError(io_->path(), "the file ends inside record " + std::to_string(recno));
    old_.push_back({recordOffset(recno), std::move(old)});
    const std::uint8_t flag = '*';
    wholeOrNothing([&] { io_->writeAt(recordOffset(recno), &flag, 1); });
}

std::uint32_t DbfWriter::append(const DbfTable::Changes& values)
{
    std::vector<std::uint8_t> rec(layout_.recordLength, ' ');
    for (const auto& [field, value] : values)
        codec_.encode(field, value, rec.data());
    return appendEncoded(rec.data(), 1);
}

std::uint32_t DbfWriter::appendEncoded(const std::uint8_t* records, std::uint32_t count)
{
    if (count == 0)
        return layout_.count;
    if (count > UINT32_MAX - layout_.count)
        fileError(io_->path(), "the table cannot hold more records");
    wholeOrNothing([&] { writeAppended(records, count); });
    layout_.count += count;
    return layout_.count;
}

// The new records go in marked deleted, so that no reader (not even one that reads up to the
// end-of-file byte and ignores the header's count) shows them before the count is raised;
// their own marks are written last. Each step is flushed before the next.
void DbfWriter::writeAppended(const std::uint8_t* records, std::uint32_t count)
{
    const std::size_t bytes = std::size_t(count) * layout_.recordLength;
    const std::uint64_t at = recordOffset(layout_.count + 1);
    if (!beforeAppend_) {
        BeforeAppend s;
        s.count = layout_.count;
        s.size = io_->size();
        if (io_->readAt(1, s.header, sizeof s.header) < sizeof s.header)
            fileError(io_->path(), "the header cannot be read to its end");
        s.at = at;
        if (s.size > at) {
            s.tail.resize(std::min<std::uint64_t>(s.size - at, bytes + 1));
            s.tail.resize(io_->readAt(at, s.tail.data(), s.tail.size()));
        }
        beforeAppend_ = std::move(s);
    }
    std::vector<std::uint8_t> buffer(bytes + 1);
    std::memcpy(buffer.data(), records, bytes);
    for (std::size_t r = 0; r < count; ++r)
        buffer[r * layout_.recordLength] = '*';
    buffer.back() = kEndOfFile;
    io_->writeAt(at, buffer.data(), buffer.size());
    io_->sync();
    std::uint8_t h[7];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    h[0] = static_cast<std::uint8_t>(std::clamp(tm.tm_year, 0, 255));
    h[1] = static_cast<std::uint8_t>(tm.tm_mon + 1);
    h[2] = static_cast<std::uint8_t>(tm.tm_mday);
    putLe32(h + 3, layout_.count + count);
    io_->writeAt(1, h, sizeof h);
    io_->sync();
    io_->writeAt(at, records, bytes);
    io_->sync();
}

void DbfWriter::commit()
{
    wholeOrNothing([&] { io_->sync(); });
    old_.clear();
    beforeAppend_.reset();
}

// Newest first, so a record changed twice ends with its oldest bytes; the appended records go
// with the file's old length, header and tail.
void DbfWriter::putBack()
{
    std::vector<OldBytes> old = std::move(old_);
    old_.clear();
    std::optional<BeforeAppend> before = std::move(beforeAppend_);
    beforeAppend_.reset();
    if (old.empty() && !before)
        return;
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        io_->writeAt(it->at, it->bytes.data(), it->bytes.size());
    if (before) {
        layout_.count = before->count;
        io_->writeAt(1, before->header, sizeof before->header);
        io_->truncate(before->size);
        if (!before->tail.empty())
            io_->writeAt(before->at, before->tail.data(), before->tail.size());
    }
    io_->sync();
}

std::uint64_t DbfWriter::recordOffset(std::uint32_t recno) const
{
    return layout_.headerLength + std::uint64_t(recno - 1) * layout_.recordLength;
}

void DbfWriter::checkRecno(std::uint32_t recno) const
{
    if (recno < 1 || recno > layout_.count)
        fileError(io_->path(), "there is no record " + std::to_string(recno) + " (the table has " +
                                   std::to_string(layout_.count) + ")");
}

} // namespace dbase
