// LZW expansion of a file's stored data: a compressed stream ("PS" header
// with the LZW method, then the codes) expanded through the reflection
// library's LZW adapter over a memory stream.
#include "base/files/Decoder.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "base/threads/Event.h"
#include "base/threads/ThreadPool.h"

namespace brevo {

int Decoder::decompressorLZW(Decoder* decoder, lumet::WorkerThread* worker) {
  decoder->setStatus(STATUS_RUNNING);
  if (decoder->m_pSource == nullptr || decoder->m_nSourceSize < 0 || decoder->m_nDestinationSize < 0 ||
      (decoder->m_pDestination == nullptr && decoder->m_nDestinationSize > 0)) {
    decoder->setStatus(STATUS_FAILED);
    return 0;
  }

  palvoren::MemoryStream* source = new palvoren::MemoryStream();
  palvoren::StreamAdapterLZW* adapter = new palvoren::StreamAdapterLZW();
  if (source == nullptr || adapter == nullptr) {
    delete source;
    delete adapter;
    decoder->setStatus(STATUS_FAILED);
    return 0;
  }
  source->initializeReadBuffer(decoder->m_pSource, static_cast<u32>(decoder->m_nSourceSize));
  adapter->initialize(palvoren::Stream::MODE_NONE);
  adapter->initializeRead();
  adapter->attach(source, true);  // checks the stream header

  const u32 wanted = static_cast<u32>(decoder->m_nDestinationSize);
  u32 done = 0;
  bool cancelled = false;
  if (worker == nullptr) {
    done = adapter->read(decoder->m_pDestination, wanted);
  } else {
    const u32 slice = _nLimitterBytes.load(std::memory_order_relaxed) != 0 ? _nLimitterBytes.load() : 1u;
    while (done < wanted) {
      const u32 ask = wanted - done < slice ? wanted - done : slice;
      const u32 got = adapter->read(decoder->m_pDestination + done, ask);
      done += got;
      if (got == 0 || got < ask) break;
      worker->sleep(1);
      if (decoder->isCancelled() || !worker->isValid() || worker->getCancelEvent()->isSignal()) {
        cancelled = true;
        break;
      }
    }
  }
  delete adapter;  // and with it the memory stream

  if (cancelled) {
    decoder->setStatus(STATUS_CANCELLED);
    return 0;
  }
  if (done == wanted) {
    decoder->setStatus(STATUS_DONE);
    return 1;
  }
  decoder->setStatus(STATUS_FAILED);
  return 0;
}

}  // namespace brevo
