// Photo-service upload replies: any bytes read as the reply of an upload.
#include "fuzz/support/Fuzz.h"

#include "photos/Locr.h"

GLIDORA_FUZZ_SEEDS(seeds)
{
    seeds.add("fail.xml", "<rsp status=\"fail\"><info><error code=\"206\" message=\"Anmeldung\"/></info></rsp>");
    seeds.add("ok.xml", "<rsp status=\"ok\"/>");
}

GLIDORA_FUZZ_TARGET(data, size)
{
    const Locr::UploadResult reply =
        Locr::readUploadReply(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    // Success carries no error.
    if (reply.ok && (reply.error != 0 || !reply.message.isEmpty())) __builtin_trap();
}
