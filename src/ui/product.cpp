#include "product.h"

namespace Product {

QString version() {
    return QStringLiteral("Версия ") + QStringLiteral(MORVEL_VERSION);
}

QPixmap picture() {
    return QPixmap(QStringLiteral(":/images/morvel.jpg"));
}

}  // namespace Product
