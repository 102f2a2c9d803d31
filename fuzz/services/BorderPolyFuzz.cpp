// A product's area file "border_poly": any bytes read as its vertex lines;
// the caps hold and a course is tested against the area read.
#include "fuzz/support/Fuzz.h"

#include "services/VelmarFacade2.h"

#include <QByteArray>

GLIDORA_FUZZ_SEEDS(seeds) {
    seeds.add("square", std::string("7,47\n9,47\n9,49\n7,49\n7,47\n"));
    seeds.add("crlf", std::string("7.5 , 47.25\r\n\r\n-9e1,1e-3\r\nx,y\r\n7.5,47.25\r\n"));
}

GLIDORA_FUZZ_TARGET(data, size) {
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::vector<P2D> border = VelmarFacade2::readBorder(content);
    if (border.size() > static_cast<std::size_t>(VelmarFacade2::kMaxBorderVertices)) __builtin_trap();
    for (const P2D& p : border) (void)VelmarFacade2::insideBorder(border, p.x + 0.5, p.y + 0.5);
}
