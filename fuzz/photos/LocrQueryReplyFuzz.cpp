// Photo-service query replies: any bytes read as the reply of a photo query;
// every photo's thumbnail path and cache name are made as the layer does.
#include "fuzz/support/Fuzz.h"

#include "photos/Locr.h"
#include "photos/PhotoLoader.h"

#include <cmath>

GLIDORA_FUZZ_SEEDS(seeds)
{
    seeds.add("ok.xml",
              "<locr status=\"ok\"><photos><photo path=\"http://img.example.net/a/\" name=\"p\" ext=\"jpg\" "
              "width=\"640\" height=\"480\"><photo_id>12</photo_id><latitude>48.5</latitude>"
              "<longitude>9.25</longitude><caption>C</caption><submitted>2024-05-01 10:00:00</submitted>"
              "</photo><photo path=\"flat\"><photo_id>../x</photo_id><latitude>-90</latitude>"
              "<longitude>180</longitude></photo></photos></locr>");
    seeds.add("fail.xml", "<locr status=\"fail\"/>");
}

GLIDORA_FUZZ_TARGET(data, size)
{
    const Locr::QueryResult reply =
        Locr::readQueryReply(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), 100);
    if (reply.records.size() > 100) __builtin_trap();  // as many as asked for
    for (const PhotoRecord& r : reply.records) {
        // Positions are kept only within the bounds; servers carry no path.
        if (!(std::fabs(r.lon) <= 180.0) || !(std::fabs(r.lat) <= 90.0)) __builtin_trap();
        if (r.server.find('/') != std::string::npos) __builtin_trap();
        const QString name = PhotoLoader::cacheName(r.photoId, r.source);
        if (name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) __builtin_trap();
        (void)(r.path + r.name + "_SQ." + r.ext);
    }
}
