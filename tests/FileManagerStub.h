// A file manager whose every operation fails or finds nothing, for tests
// that stand in for the "FileManager" instance: derive and override what the
// test feeds.
#pragma once

#include "oeCore/oeFileManager.h"
#include "oeCore/oeObject.h"

namespace OETest
{
class CFileManagerStub : public OE::IFileManager
{
public:
    oeResult getInterface(oeUInt id, void** ppInterface) override
    {
        // Answers to its own id and to the plain object's. For another id *ppInterface is left as
        // it was, so the caller must go by the result.
        if (id != OE_IID_FILE_MANAGER && id != OE_IID_OBJECT)
            return OE_F_NO_INTERFACE;
        *ppInterface = static_cast<OE::IFileManager*>(this);
        return 0;
    }
    // Nothing is counted or freed: whoever made the stub ends its life, and pointers from
    // getInterface are good only until then.
    void release() override {}
    // The pointer is cleared before failing, so a caller that looks at it instead of the result
    // also finds no file.
    oeResult openFile(oeConstStr, oeUInt, OE::IFile** ppFile) override
    {
        *ppFile = nullptr;
        return OE_F_FAIL;
    }
    oeResult openTextFile(oeConstStr, oeUInt, OE::ITextStream** ppStream) override
    {
        *ppStream = nullptr;
        return OE_F_FAIL;
    }
    // Unlike openFile, this and openMemoryFile leave the caller's pointer unwritten; only the
    // result tells of the failure.
    oeResult createMemoryStream(oeConstStr, OE::IFile**) override { return OE_F_FAIL; }
    oeResult openMemoryFile(oeConstStr, OE::IMemoryFile**) override { return OE_F_FAIL; }
    oeResult copyFile(oeConstStr, oeConstStr, oeUInt) override { return OE_F_FAIL; }
    oeResult moveFile(oeConstStr, oeConstStr, oeUInt) override { return OE_F_FAIL; }
    oeResult deleteFile(oeConstStr) override { return OE_F_FAIL; }
    oeResult createDirectory(oeConstStr) override { return OE_F_FAIL; }
    oeResult changeDirectory(oeConstStr) override { return OE_F_FAIL; }
    oeResult deleteDirectory(oeConstStr) override { return OE_F_FAIL; }
    // An empty text, not null, so it can be read as a string.
    oeConstStr getCurrentDirectory() override { return ""; }
    // Neither the list nor its count is written, so there is nothing for freeDirectoryList to
    // free.
    oeResult listDirectory(oeConstStr, OE::DIRECTORY_ENTRY**, uint16_t*) override { return OE_F_FAIL; }
    void freeDirectoryList(OE::DIRECTORY_ENTRY*) override {}
    oeResult compareFileTimes(oeConstStr, oeConstStr) override { return OE_F_FAIL; }
    bool fileExists(oeConstStr) override { return false; }
    bool isDirectory(oeConstStr) override { return false; }
    // A null name means no match. The handle is still written, so the caller never holds an unset
    // one, and findNextFile and endFind accept it like any other value.
    oeConstStr findFirstFile(bool, oeConstStr, oeConstStr, oeConstStr, uint16_t* phFind) override
    {
        *phFind = 0xFFFF;
        return nullptr;
    }
    oeConstStr findNextFile(uint16_t) override { return nullptr; }
    void endFind(uint16_t) override {}
    void setRecordOpenedFiles(bool) override {}
    void saveOpenedFileList(oeConstStr) override {}
    OE::IArchive* openArchive(oeConstStr, oeUInt, oeConstStr) override { return nullptr; }
    oeResult closeArchive(OE::IArchive*) override { return OE_F_FAIL; }
    OE::IArchive* findArchive(oeConstStr) override { return nullptr; }
    // Agrees with getArchive: a loop up to this count never asks for an archive.
    oeUInt getNumArchives() override { return 0; }
    OE::IArchive* getArchive(oeUInt) override { return nullptr; }

protected:
    // Protected and not virtual: a stub can't be deleted through a pointer to this class, only as
    // the derived type.
    ~CFileManagerStub() = default;
};
}
