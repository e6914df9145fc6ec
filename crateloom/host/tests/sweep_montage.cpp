// Puts the page sweep's screenshots of each page side by side, one picture per page and window
// size with the eight languages in two rows of four at half size, for a person to compare what
// code cannot judge.
//   sweep-montage <screenshot folder>   writes app_start_montage_<size>_<page>.png beside them

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: sweep-montage <screenshot folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists()) {
        std::fprintf(stderr, "sweep-montage: no folder %s\n", argv[1]);
        return 1;
    }
    const QStringList languages = {"en", "de", "fr", "es", "zh", "id", "pt", "vi"};
    static const QRegularExpression kName(QStringLiteral("^app_start_sweep_([a-z0-9]+)_([a-z]{2})_(.+)\\.png$"));
    // size and page -> language -> file
    QMap<QString, QMap<QString, QString>> pages;
    for (const QString& file : folder.entryList({"app_start_sweep_*.png"}, QDir::Files)) {
        const auto match = kName.match(file);
        if (match.hasMatch()) pages[match.captured(1) + "_" + match.captured(3)][match.captured(2)] = file;
    }
    int written = 0;
    for (auto page = pages.cbegin(); page != pages.cend(); ++page) {
        QSize cell;
        for (const QString& file : page.value()) cell = cell.expandedTo(QImage(folder.filePath(file)).size() / 2);
        const int label = 24;
        QImage montage(cell.width() * 4, (cell.height() + label) * 2, QImage::Format_RGB32);
        montage.fill(Qt::darkGray);
        QPainter painter(&montage);
        painter.setFont(QFont(QStringLiteral("Roboto"), 14));
        for (int index = 0; index < languages.size(); ++index) {
            const QPoint at((index % 4) * cell.width(), (index / 4) * (cell.height() + label));
            painter.setPen(Qt::white);
            painter.drawText(QRect(at, QSize(cell.width(), label)), Qt::AlignCenter, languages[index]);
            const QString file = page.value().value(languages[index]);
            if (file.isEmpty()) continue;
            const QImage shot = QImage(folder.filePath(file)).scaled(cell, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(at + QPoint(0, label), shot);
        }
        painter.end();
        if (montage.save(folder.filePath("app_start_montage_" + page.key() + ".png"))) ++written;
    }
    std::printf("sweep-montage: %d montages in %s\n", written, argv[1]);
    return 0;
}
