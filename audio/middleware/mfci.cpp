/*
 * Serves blocks of memory through the file-device table, so that code reading files can read data
 * already in memory. Opening decodes the address and size held in the name into a slot of a fixed
 * handle table; the block itself is neither copied nor owned, so it must stay valid while the
 * handle is read. Positions and requests count in sectors of the handle's own length, and a read
 * finishes inside the request call. Calls taking a handle check it against the table first and
 * report a bad one through the registered callback.
 */
#include "audio/middleware/mfci.h"

#include <cstring>

#include "audio/middleware/svm.h"

namespace {

constexpr s32 kDefSctLen = 2048;

struct mfci_obj {
  u8 used;
  u8 stat;
  s32 sctlen;
  s64 fsize;
  s32 fsct;
  s32 pos;
  s32 numtr;
  s32 reqsct;
  char name[MFCI_NAME_LEN + 1];
  const u8* addr;
};

mfci_obj mfci_hndl[MFCI_MAX_HANDLE];
CVFS_ERRFN mfci_errfn = nullptr;
void* mfci_errobj = nullptr;

void mfci_Err(const char* text, void* h) {
  if (mfci_errfn) mfci_errfn(mfci_errobj, text, h);
}

// Rounds up, so a partly filled last sector counts: 5120 bytes at 2048 give (5120 + 2047) / 2048 =
// 3. The sum is 64-bit because an eight-digit size can exceed s32.
s32 mfci_Sectors(s64 bytes, s32 sctlen) { return (s32)((bytes + sctlen - 1) / sctlen); }

int mfci_Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads up to `digits` hexadecimal digits; false when more follow.
bool mfci_ReadHex(const char*& p, int digits, u64* value) {
  *value = 0;
  int n = 0;
  // Stops at the first character that is no hex digit and leaves p there for the caller. No digit
  // at all is accepted and gives 0.
  for (int d; (d = mfci_Hex(*p)) >= 0; p++) {
    if (++n > digits) return false;
    *value = *value * 16 + (u64)d;
  }
  return true;
}

// Address and size of a memory file name; false when the name is too long
// for them.
bool mfci_ParseName(const char* name, const u8** addr, s64* size) {
  // Also protects the name copy in mfci_Open, whose buffer holds MFCI_NAME_LEN characters and the
  // terminator.
  if (std::strlen(name) > (size_t)MFCI_NAME_LEN) return false;
  const char* p = name;
  u64 a = 0, s = 0;
  if (!mfci_ReadHex(p, MFCI_ADDR_DIGITS, &a)) return false;
  // One character of any kind is taken as the separator. At the end of the name p must stay on the
  // terminator; the size then reads as 0.
  if (*p != '\0') p++;
  if (!mfci_ReadHex(p, MFCI_SIZE_DIGITS, &s)) return false;
  *addr = reinterpret_cast<const u8*>((uintptr_t)a);
  *size = (s64)s;
  return true;
}

// Takes the first free slot and clears what its last user left. Callers hold the SVM lock, so two
// opens cannot take the same slot.
mfci_obj* mfci_Alloc() {
  for (mfci_obj& h : mfci_hndl)
    if (!h.used) {
      h = mfci_obj{};
      h.used = 1;
      h.sctlen = kDefSctLen;
      return &h;
    }
  return nullptr;
}

// The handle when it is one of ours and in use; otherwise reported.
mfci_obj* mfci_Check(void* p, const char* text) {
  auto* h = static_cast<mfci_obj*>(p);
  // The range test comes before h->used, so a foreign pointer is never read through.
  if (h == nullptr || h < &mfci_hndl[0] || h >= &mfci_hndl[MFCI_MAX_HANDLE] || !h->used) {
    mfci_Err(text, p);
    return nullptr;
  }
  return h;
}

// Nothing to advance here: mfci_ReqRd has finished its copy by the time it returns.
void mfci_ExecServer() {}

void mfci_EntryErrFunc(CVFS_ERRFN fn, void* obj) {
  mfci_errfn = fn;
  mfci_errobj = obj;
}

s32 mfci_GetFileSize(const char* path) {
  const u8* addr;
  s64 size;
  if (path == nullptr || !mfci_ParseName(path, &addr, &size)) return 0;
  // Eight hex digits can exceed s32; the mask clears the top bit so that the result is not
  // negative.
  return (s32)(size & 0x7FFFFFFF);
}

void* mfci_Open(const char* name, s32, s32 mode) {
  if (name == nullptr) {
    mfci_Err("E01100301:fname is null.(mfCiOpen)", nullptr);
    return nullptr;
  }
  if (mode != 0) {
    mfci_Err("E01100302:rw is illigal.(mfCiOpen)", nullptr);
    return nullptr;
  }
  const u8* addr;
  s64 size;
  if (!mfci_ParseName(name, &addr, &size)) {
    mfci_Err("E01100304:fname is too long.(mfCiOpen)", nullptr);
    return nullptr;
  }
  SVM_Lock();
  mfci_obj* h = mfci_Alloc();
  if (h) {
    std::memcpy(h->name, name, std::strlen(name) + 1);
    h->addr = addr;
    h->fsize = size;
    h->fsct = mfci_Sectors(size, h->sctlen);
  }
  SVM_Unlock();
  // Reported after the unlock, so the callback does not run inside the lock taken here.
  if (h == nullptr) mfci_Err("E01100303:not enough handle resource.(mfCiOpen)", nullptr);
  return h;
}

void mfci_StopTr(void* p) {
  if (mfci_obj* h = mfci_Check(p, "E0092912:handl is null.")) h->stat = CVFS_STAT_STANDBY;
}

void mfci_Close(void* p) {
  mfci_obj* h = mfci_Check(p, "E0092912:handl is null.");
  if (h == nullptr) return;
  SVM_Lock();
  *h = mfci_obj{};
  SVM_Unlock();
}

// Moves the position in sectors and clamps it to 0..fsct. With 3 sectors, END and -1 gives 2,
// while END and +5 gives 3. An unknown origin leaves the position where it is.
s32 mfci_Seek(void* p, s32 nsct, s32 origin) {
  mfci_obj* h = mfci_Check(p, "E01100305:handl is null.");
  if (h == nullptr) return 0;
  // 64-bit, so that adding a large nsct cannot overflow before the clamp.
  s64 target = h->pos;
  switch (origin) {
    case CVFS_SEEK_SET: target = nsct; break;
    case CVFS_SEEK_CUR: target = (s64)h->pos + nsct; break;
    case CVFS_SEEK_END: target = (s64)h->fsct + nsct; break;
    default: break;
  }
  h->pos = (s32)(target < 0 ? 0 : target > h->fsct ? h->fsct : target);
  return h->pos;
}

s32 mfci_Tell(void* p) {
  mfci_obj* h = mfci_Check(p, "E01100306:handl is null.");
  return h ? h->pos : 0;
}

// Copies up to nsct sectors from the current position and returns the number delivered. For a
// 5120-byte block at position 2, a request for 4 is cut to 1: from is 4096, 1024 bytes are copied,
// 1024 are zeroed, and the position becomes 3.
s32 mfci_ReqRd(void* p, s32 nsct, void* buf) {
  mfci_obj* h = mfci_Check(p, "E01100307:handl is null.");
  if (h == nullptr) return 0;
  if (nsct < 0) {
    mfci_Err("E01100308:nsct < 0.(mfCiReqRd)", p);
    return 0;
  }
  if (buf == nullptr) {
    mfci_Err("E01100309:buf is null.(mfCiReqRd)", p);
    return 0;
  }
  if (nsct == 0) {
    h->stat = CVFS_STAT_COMPLETE;
    return 0;
  }
  // A request made while the handle is transferring returns 0 and changes nothing.
  if (h->stat == CVFS_STAT_TRANS) return 0;
  SVM_Lock();
  s32 n = nsct < h->fsct - h->pos ? nsct : h->fsct - h->pos;
  h->numtr = 0;
  s64 bytes = (s64)n * h->sctlen;
  // At the end of the file n is 0, and the request completes with nothing read. The upper bound
  // keeps the byte count within numtr, an s32.
  if (bytes <= 0 || bytes > 0x7FFFFFFF) {
    h->stat = CVFS_STAT_COMPLETE;
    SVM_Unlock();
    return 0;
  }
  h->stat = CVFS_STAT_TRANS;
  s64 from = (s64)h->pos * h->sctlen;
  // The copy runs without the lock, so a long one does not hold up other users of it;
  // CVFS_STAT_TRANS marks the handle busy meanwhile.
  SVM_Unlock();
  s64 avail = h->fsize - from;
  s64 copy = avail < bytes ? (avail < 0 ? 0 : avail) : bytes;
  if (copy > 0) std::memcpy(buf, h->addr + from, (size_t)copy);
  std::memset(static_cast<u8*>(buf) + copy, 0, (size_t)(bytes - copy));
  SVM_Lock();
  h->stat = CVFS_STAT_COMPLETE;
  h->pos += n;
  h->reqsct = n;
  h->numtr = (s32)bytes;
  SVM_Unlock();
  return n;
}

s32 mfci_GetStat(void* p) {
  mfci_obj* h = mfci_Check(p, "E0092912:handl is null.");
  return h ? (s32)h->stat : (s32)CVFS_STAT_ERR;
}

s32 mfci_GetSctLen(void* p) {
  mfci_obj* h = mfci_Check(p, "E0040301:handl is null.");
  return h ? h->sctlen : 0;
}

void mfci_SetSctLen(void* p, s32 bytes) {
  mfci_obj* h = mfci_Check(p, "E0040302:handl is null.");
  if (h == nullptr || bytes <= 0) return;
  SVM_Lock();
  // Keeps the byte position, rounded down to a new sector: position 3 at 2048 is byte 6144, which
  // gives 12 at 512 but 1 at 4096. It must come before sctlen is overwritten.
  h->pos = (s32)((s64)h->sctlen * h->pos / bytes);
  h->sctlen = bytes;
  h->fsct = mfci_Sectors(h->fsize, bytes);
  h->numtr = (s32)((s64)bytes * h->reqsct);
  SVM_Unlock();
}

s32 mfci_GetNumTr(void* p) {
  mfci_obj* h = mfci_Check(p, "E0092912:handl is null.");
  return h ? h->numtr : 0;
}

s32 mfci_OptFn1(void* p, s32 code, intptr_t, intptr_t) {
  switch (code) {
    case CVFS_OPT_NUMTR_LOWER:
      return mfci_GetNumTr(p);
    case 203:
    case 205:
    // The file size by handle is answered here too, as the host-file device
    // answers it: callers asking any device for a file's size get it from
    // this one as well, where a 0 would read as an empty file.
    case CVFS_OPT_FILE_SIZE: {
      mfci_obj* h = mfci_Check(p, "E0092912:handl is null.");
      return h ? (s32)(h->fsize & 0x7FFFFFFF) : 0;
    }
    // Answers 1 without looking at the handle, since an open is complete as soon as it returns.
    case CVFS_OPT_IS_OPENED:
      return 1;
    default:
      return 0;
  }
}

// Entries are matched to slots by position, so their order must follow CVFS_DEVIF; a null marks an
// operation this device does not offer.
const CVFS_DEVIF mfci_vtbl = {
    mfci_ExecServer, mfci_EntryErrFunc, mfci_GetFileSize, nullptr, mfci_Open, mfci_Close, mfci_Seek,
    mfci_Tell, mfci_ReqRd, nullptr, mfci_StopTr, mfci_GetStat, mfci_GetSctLen, mfci_SetSctLen,
    mfci_GetNumTr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, mfci_OptFn1, nullptr,
};

}  // namespace

const CVFS_DEVIF* mfCiGetInterface() { return &mfci_vtbl; }

// The entry number is checked but not stored. The handle keeps a null address and zero sectors, so
// a read completes with 0 before it reaches the copy.
void* mfCiOpenEntry(s32 entry, s32, s32 mode) {
  if (entry <= 0) {
    mfci_Err("E1041001:invalid entry number.(mfCiOpenEntry)", nullptr);
    return nullptr;
  }
  if (mode != 0) {
    mfci_Err("E1041002:rw is illigal.(mfCiOpenEntry)", nullptr);
    return nullptr;
  }
  SVM_Lock();
  mfci_obj* h = mfci_Alloc();
  SVM_Unlock();
  if (h == nullptr) mfci_Err("E1041002:not enough handle resource.(mfCiOpenEntry)", nullptr);
  return h;
}
