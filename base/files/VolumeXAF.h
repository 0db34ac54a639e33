// brevo::VolumeXAF: the volume serving the files packed in an "xaf" archive
// (layout in XafFormat.h). Opening reads and checks the header, loads the
// whole record table into memory (converting a big-endian archive to the
// machine's order), checks every index, name, volume number and data range
// against the table and the files, links the records into a tree and opens
// the sub-volume files. Files are then found by path in the tree and read
// through the middleware accessor as a sector range of the file holding
// them.
//
// Paths inside the archive use "/" or "\\" as separators; a leading
// separator starts at the root, any other path at the current directory;
// "." and ".." work; names compare case-sensitively.
//
// The owner registers the volume with the file manager only after a
// successful open, and unregisters it before close or destroy; files opened
// through it are closed first, since asynchronous reads use the volume's own
// accessor and records.
//
// Thread rules: main thread only.
#pragma once

#include "base/files/Creation.h"
#include "base/files/Volume.h"
#include "base/files/XafFormat.h"

namespace brevo {

class FileAccessorOSQ;

class VolumeXAF : public Volume, public CreationFamily<VolumeXAF> {
 public:
  struct XAF_RECORD {
    char name[xaf::kNameSize];
    u32 kindWord;  // machine order
    VolumeXAF* pVolume;  // the volume whose host file holds the data
    XAF_RECORD* pParent;
    XAF_RECORD* pNextSibling;
    XAF_RECORD* pFirstChild;
    u32 size;
    u32 storedSize;
    u32 startSector;

    u32 kind() const { return xaf::kindOf(kindWord); }
    bool isDirectory() const { return kind() == xaf::KIND_DIRECTORY; }
    bool isFile() const { return kind() == xaf::KIND_FILE || kind() == xaf::KIND_STAND_IN; }
  };

  // Entries of the file list hold at most kListEntrySize - 1 characters.
  static constexpr u32 kListEntrySize = 256;
  // A path component longer than this never matches.
  static constexpr u32 kMaxComponentLength = 65;
  // getCurrentDirectory follows at most this many parents.
  static constexpr u32 kMaxDirectoryDepth = 256;

  VolumeXAF();
  ~VolumeXAF() override;

  // False (volume closed) when the host file can't be opened, the header or
  // the record table is refused, or a sub-volume file can't be opened or
  // doesn't carry its tag. Only 2048-byte sectors are accepted. A file whose
  // data is damaged does not stop the archive: that file alone is refused
  // when it is opened.
  bool open(const char* path, vud::ULong sectorSize) override;
  void close() override;
  bool setCurrentDirectory(const char* path) override;
  char* getCurrentDirectory(char* buffer, vud::Long length) override;
  // The holding volume's own accessor, shared by every asynchronous read of
  // that host file (the request sets its range before each read).
  FileAccessor* getAsyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
  // A new accessor over the file's sectors only.
  FileAccessor* createSyncAccessor(const char* path, File::ATTR_INFO* attributes) override;
  // Nothing: the accessor stays with its volume.
  void closeAsyncAccessor(FileAccessor*) override {}
  bool getFileAttribute(const char* path, File::ATTR_INFO* attributes) override;

  // The list of every file's path relative to the archive root, in record
  // tree order (depth first). False without an open archive, when a list
  // exists already, or when memory runs out.
  bool createFileList();
  char** getFileList() const { return m_ppFileList; }
  void destroyFileList();
  // The header's file count; 0 when no archive is open.
  u32 getFileCount() const;
  bool isOpened() const { return m_pRecords != nullptr; }

  // True when the path is a file of the volume whose data lay inside its
  // host file when the volume opened and no longer does: the host file was
  // cut short or removed since. Says nothing.
  bool lostFile(const char* path);

  XAF_RECORD* searchRecordByPath(const char* path);
  // The named child of `directory`, the directory itself for ".", its parent
  // for ".."; null when absent. `length` characters of `name` are compared.
  XAF_RECORD* searchRecord(XAF_RECORD* directory, const char* name, u32 length);
  XAF_RECORD* getRoot() { return &m_root; }

 private:
  bool readHeader();
  bool checkHeader(bool convertRecords);
  bool solveRecord();
  // Every index, name, kind and volume number of the loaded table; the
  // links of the records must form trees (no record reached twice).
  bool checkRecords() const;
  bool openSub(u32 index, VolumeXAF* parent);
  const XAF_RECORD* findFile(const char* path);
  // The file's record when its data can be read: the data lies inside its
  // volume file, and a stored file holds all of its size. A damaged file is
  // reported with its path and volume and gives null; the archive's other
  // files stay readable.
  const XAF_RECORD* findReadableFile(const char* path);
  // The record's data inside its host file as it is now (measured, in
  // bytes).
  bool hostHolds(const XAF_RECORD* record) const;
  // Sectors from the start of the record's host file to the end of its data.
  u64 dataEnd(const XAF_RECORD* record) const;
  void fillAttributes(const XAF_RECORD* record, File::ATTR_INFO* attributes) const;
  const xaf::Header* header() const { return reinterpret_cast<const xaf::Header*>(m_pTable); }

  u8* m_pTable;  // header, then the in-memory records
  XAF_RECORD* m_pRecords;
  u32 m_nRecordCount;
  // During open: the table in file order.
  u8* m_pFileTable;
  XAF_RECORD m_root;
  XAF_RECORD* m_pCurrentDirectory;
  FileAccessorOSQ* m_pAccessor;
  u32 m_nHostSectors;  // size of the host file in sectors
  char** m_ppFileList;
  char* m_pFileListText;
  u32 m_nFileListFill;
  VolumeXAF** m_ppSubVolumes;
  u32 m_nSubVolumeCount;
};

}  // namespace brevo
