#pragma once
// The document's compound storage: named streams of bytes in one SQLite file. A storage holds its file
// open and locked, so no second opener (in this or another process) can use it meanwhile; a temporary
// storage is created under a fresh name in the private temporary folder and its file is deleted when the
// storage and its last stream are released.
//
// Stream names follow the compound-file rules: 1 to 31 characters, none of "/", "\", ":" or "!", and
// compared without regard to case everywhere (creating, opening, renaming, destroying, looking up). The
// name keeps the spelling it was created or renamed with. A stream is open at most once at a time.
// A storage and its streams belong to one thread at a time.

#include "platform/core/CString.h"
#include "platform/core/WinTypes.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class StorageStream;
struct StorageFile;

class CompoundStorage
{
public:
    enum CreateMode
    {
        CreateNew,       // fails when an element of the name exists
        CreateOrReplace, // an existing element of the name is replaced by an empty stream
    };

    // A new storage under a unique name in the private temporary folder, deleted on release; nullptr when
    // the temporary folder is refused or the file cannot be made.
    static std::unique_ptr<CompoundStorage> CreateTemporary();
    // A new empty storage at path, replacing a storage file there that no one holds open.
    static std::unique_ptr<CompoundStorage> Create(const CString& path);
    // An existing storage; nullptr when it is missing, not a storage, or held open by someone else.
    static std::unique_ptr<CompoundStorage> Open(const CString& path);

    // Releases the storage: the file is closed (and, for a temporary storage, deleted) once the streams
    // still open are released too.
    ~CompoundStorage();
    CompoundStorage(const CompoundStorage&) = delete;
    CompoundStorage& operator=(const CompoundStorage&) = delete;

    // The file's full path.
    CString GetPath() const;

    // Creates a stream, open for reading and writing; nullptr for an invalid name, a name that exists
    // under CreateNew, or a stream of that name that is open.
    std::unique_ptr<StorageStream> CreateStream(const CString& name, CreateMode mode = CreateOrReplace);
    // Opens an existing stream for reading and writing; nullptr when it is missing or already open.
    std::unique_ptr<StorageStream> OpenStream(const CString& name);
    // Removes a stream; FALSE when it is missing or open.
    BOOL DestroyElement(const CString& name);
    // Renames a stream; FALSE when the old one is missing or open, or another element has the new name.
    // A name that differs only in case just changes the spelling.
    BOOL RenameElement(const CString& oldName, const CString& newName);
    BOOL HasElement(const CString& name) const;
    // The names of all streams, ordered without regard to case.
    std::vector<CString> EnumElements() const;

    static bool IsValidName(const CString& name);

    // The stream's write generation: a number that changes whenever the stream of that name is created,
    // replaced, written, resized or renamed onto the name (also when a removed stream's name is used
    // again), and that no other stream of any storage of the process has ever had. While it stays the
    // same, the stream holds what it held. 0 when there is no stream of that name.
    unsigned long long WriteGeneration(const CString& name) const;

    // Whether the latest failure of the storage or of one of its streams came from the file system that
    // holds the storage being full. Creating a stream, writing and sizing one start with it cleared.
    bool LastFailureWasDiskFull() const;

    // What a caller that invents free names by counting up has learnt: in its counting sequence (a key of
    // its own), every counter from First up to but not including Next names an element. Kept with the
    // storage so that the next name of the same sequence need not count from the start again, and
    // forgotten whenever an element is removed or renamed, so that a remembered range never hides a name
    // that has become free.
    struct TakenCounters
    {
        long long First = 0;
        long long Next = 0;
    };
    TakenCounters GetTakenCounters(const std::string& sequence) const;
    void SetTakenCounters(const std::string& sequence, TakenCounters taken);

private:
    explicit CompoundStorage(std::shared_ptr<StorageFile> file);

    std::shared_ptr<StorageFile> m_file;
    std::unordered_map<std::string, TakenCounters> m_takenCounters;
};
