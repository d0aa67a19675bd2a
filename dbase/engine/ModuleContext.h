#pragma once

namespace dbase {

class FolderCatalog;
class EngineStatement;
class FileSystem;

// What the virtual tables of one connection share with the engine: where the tables live, and
// which statement is being stepped (cursors opened meanwhile belong to it), and the file system
// the tables are written through.
struct ModuleContext {
    FolderCatalog* catalog = nullptr;
    FileSystem* fs = nullptr;
    EngineStatement* stepping = nullptr;
};

} // namespace dbase
