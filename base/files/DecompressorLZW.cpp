// LZW expansion of a file's stored data: a compressed stream ("PS" header
// with the LZW method, then the codes) expanded straight into the file's
// destination by the reflection library's direct LZW expander, in one go or,
// on a worker, in slices with a pause between them.
#include <memory>
#include <new>

#include "base/files/Decoder.h"
#include "base/reflection/CompressedStream.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "base/threads/Event.h"
#include "base/threads/ThreadPool.h"

namespace brevo {

namespace {

bool hasLZWHeader(const u8* source, s32 size) {
  using Header = palvoren::CompressedStreamHeader;
  return size >= static_cast<s32>(Header::SIZE) && source[0] == Header::MAGIC[0] && source[1] == Header::MAGIC[1] &&
         source[2] == Header::METHOD_LZW;
}

}  // namespace

int Decoder::decompressorLZW(Decoder* decoder, lumet::WorkerThread* worker) {
  decoder->setStatus(STATUS_RUNNING);
  if (decoder->m_pSource == nullptr || decoder->m_nSourceSize < 0 || decoder->m_nDestinationSize < 0 ||
      (decoder->m_pDestination == nullptr && decoder->m_nDestinationSize > 0)) {
    decoder->setStatus(STATUS_FAILED);
    return 0;
  }
  const u32 wanted = static_cast<u32>(decoder->m_nDestinationSize);
  if (wanted == 0) {
    decoder->setStatus(STATUS_DONE);
    return 1;
  }
  std::unique_ptr<palvoren::LZWDirectExpander> expander(new (std::nothrow) palvoren::LZWDirectExpander);
  if (expander == nullptr || !hasLZWHeader(decoder->m_pSource, decoder->m_nSourceSize)) {
    decoder->setStatus(STATUS_FAILED);
    return 0;
  }
  const u32 header = palvoren::CompressedStreamHeader::SIZE;
  expander->start(decoder->m_pSource + header, static_cast<u32>(decoder->m_nSourceSize) - header,
                  decoder->m_pDestination, wanted);

  u32 done = 0;
  if (worker == nullptr) {
    done = expander->expand(wanted);
  } else {
    const u32 slice = _nLimitterBytes.load(std::memory_order_relaxed) != 0 ? _nLimitterBytes.load() : 1u;
    while (done < wanted) {
      const u32 ask = wanted - done < slice ? wanted : done + slice;
      done = expander->expand(ask);
      if (expander->finished()) break;
      worker->sleep(1);
      if (decoder->isCancelled() || !worker->isValid() || worker->getCancelEvent()->isSignal()) {
        decoder->setStatus(STATUS_CANCELLED);
        return 0;
      }
    }
  }

  if (done == wanted) {
    decoder->setStatus(STATUS_DONE);
    return 1;
  }
  decoder->setStatus(STATUS_FAILED);
  return 0;
}

}  // namespace brevo
