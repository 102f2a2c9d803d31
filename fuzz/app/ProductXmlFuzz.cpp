// The product's XML files: the description ("Product.xml", read as a plain
// file) and the data-set configuration ("Dataconfig.xml", read from its
// archive as the product reads it). An input holds both (fuzz::splitTwo);
// the seeds are those of the demo product.
#include "fuzz/support/Fuzz.h"

#include "UtilsLib/BlobFile.h"
#include "app/Product.h"
#include "tools/demodata/DemoData.h"

#include <QString>

#include <stdexcept>

namespace {

// The one entry of a blob archive; empty when it cannot be read.
std::string archiveEntry(const std::string& path, const char* entry) {
    BlobFile archive;
    if (!archive.open(path.c_str(), 0, 0) || !archive.findEntry(entry)) return {};
    const int size = archive.entrySize();
    if (size <= 0) return {};
    std::string bytes(size_t(size), '\0');
    const int got = archive.read(bytes.data(), size);
    archive.closeEntry();
    return got == size ? bytes : std::string();
}

}  // namespace

GLIDORA_FUZZ_SEEDS(seeds) {
    const std::string folder = seeds.scratch("demo");
    demo::Options options;
    options.size = 64;
    options.registryFolder = QString::fromStdString(seeds.scratch("registry"));
    QString error;
    if (!demo::writeProductFiles(QString::fromStdString(folder), options, &error))
        throw std::runtime_error(error.toStdString());
    const std::string product = archiveEntry(folder + "/" + demo::kProductArchive, "Product.xml");
    const std::string config = archiveEntry(folder + "/" + demo::kDataConfigArchive, "Dataconfig.xml");
    seeds.add("demo.bin", fuzz::joinTwo(product, config));
    seeds.add("description_only.bin", fuzz::joinTwo(product, ""));
}

GLIDORA_FUZZ_TARGET(data, size) {
    const fuzz::TwoParts parts = fuzz::splitTwo(data, size);
    Product product;
    product.readProductXml(QString::fromStdString(fuzz::writeInput("Product.xml", parts.first)), false);

    const std::string archivePath = fuzz::scratchDir() + "/Dataconfig.blob";
    fuzz::removeInput("Dataconfig.blob");
    {
        BlobFile archive;
        if (!archive.open(archivePath.c_str(), 1, 1) ||
            !archive.writeEntry("Dataconfig.xml", parts.second.data(), int(parts.second.size()), false, true) ||
            !archive.close())
            return;
    }
    DataSetTable table;
    Product::readDataConfig(archivePath, fuzz::scratchDir() + "/", table);
}
