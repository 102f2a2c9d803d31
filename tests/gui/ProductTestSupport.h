#pragma once
// A current product read from a product description with the given keys,
// current while the object lives.

#include "app/Product.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace test {

class TestProduct {
public:
    explicit TestProduct(const QString& keys = QString()) {
        const QString path = dir.filePath("Product.xml");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(("<Root FileFormat=\"Product-Config-File\">" + keys +
                 "<PRODUCT>TEST</PRODUCT><NAME_LANG>Testkarte</NAME_LANG>"
                 "<DATACONFIGFILENAME>Data.blob</DATACONFIGFILENAME>"
                 "<REGISTRY_PATH>SOFTWARE\\Test\\P</REGISTRY_PATH><HASREGIONS>False</HASREGIONS></Root>")
                    .toUtf8());
        f.close();
        EXPECT_TRUE(product.readProductXml(path, false)) << Product::lastError().toStdString();
        Product::setCurrent(&product);
    }
    ~TestProduct() { Product::setCurrent(nullptr); }
    QTemporaryDir dir;
    Product product;
};

}  // namespace test
