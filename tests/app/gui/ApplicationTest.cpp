// Program start: the icon every window of the program carries comes with the program, drawn at
// each size that title bars, task switchers and launchers ask for.
#include <QApplication>
#include <QIcon>
#include <gtest/gtest.h>

TEST(Application, WindowIconHasEveryRenderedSize) {
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    const QList<QSize> sizes = icon.availableSizes();
    for (const int side : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(sizes.contains(QSize(side, side)));
        EXPECT_EQ(icon.pixmap(side).size(), QSize(side, side));
    }
}
