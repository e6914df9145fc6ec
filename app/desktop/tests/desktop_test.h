#pragma once

// The fixture of the desktop page tests: the widget fixture over the local content server, an
// English window on the page background, the catalogues loaded from the server as the root
// loads them, and screenshots of the window in both colour modes.

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <memory>

#include "app/l10n/l10n_scope.h"
#include "app/services/catalogue_services.h"
#include "app/services/history_lists.h"
#include "app/services/keyboard_selection.h"
#include "app/services/preview_player.h"
#include "app/services/root_state.h"
#include "app/services/search_lists.h"
#include "app/services/testing/content_server_test.h"
#include "app/services/testing/wav_fixture.h"
#include "app/widgets/tests/widgets_test.h"

namespace app::desktop::testing {

namespace services = app::services;
using services::testing::wavOf;

class DesktopTest : public widgets::testing::WidgetsTestOn<services::testing::ContentServerTest> {
protected:
    DesktopTest() {
        page = std::make_unique<Page>();
        page->setObjectName("page");
        page->resize(1280, 683);
        scope = std::make_unique<l10n::L10nScope>(page.get(), l10n::Locale("en"));
    }
    ~DesktopTest() override {
        container.notifier(services::justAudioStateProvider)->stop();
        scope.reset();
        page.reset();
        engine::testing::drainEvents();
    }

    void showPage() {
        page->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        engine::testing::drainEvents();
    }

    // Loads the catalogue of a kind for both demo models and copies it into its search list.
    void loadCatalogue(services::ItemType type) {
        catalogue.fetchContentsList(container, type,
                                    services::RootState::kModelsWithoutKeyboard);
        await(catalogue.lastLoad(type));
    }

    // Saves the window in both colour modes as widgets_desktop_<name>_<mode>.png, ending dark.
    void screenshots(const QString& name) {
        for (const services::Brightness mode : {services::Brightness::light, services::Brightness::dark}) {
            setMode(mode);
            engine::testing::drainEvents();
            screenshot(page.get(), "desktop_" + name, mode);
        }
    }

    // A WAV the content server serves, `milliseconds` long.
    std::string servedWav(const std::string& name, int milliseconds);
    // The kind's fixture catalogue with every preview of every record served (3 s each), so
    // that its previews play; before loadCatalogue.
    void servePreviews(services::ItemType type);
    // A PNG picture the content server serves: two bands of colour.
    std::string servedPicture(const std::string& name, QSize size, QColor top, QColor bottom);

    services::CatalogueServices catalogue;
    std::unique_ptr<QWidget> page;
    std::unique_ptr<l10n::L10nScope> scope;
};


inline std::string DesktopTest::servedWav(const std::string& name, int milliseconds) {
    const std::string path = "/preview/" + name + ".wav";
    server.script(path, services::tools::PathBehaviour::withBody(wavOf(milliseconds)),
                  services::tools::Calls::Every);
    return server.origin() + path;
}

inline void DesktopTest::servePreviews(services::ItemType type) {
    struct Kind {
        const char* name;
        std::vector<const char*> previews;
    };
    static const Kind kKinds[] = {
        {"style", {"preview_a", "preview_b", "preview_c", "preview_d"}},
        {"voice", {"preview_downloadfile"}},
        {"multipad", {"preview_a", "preview_b", "preview_c", "preview_d"}},
        {"song", {"preview_downloadfile"}},
    };
    const Kind& kind = kKinds[static_cast<int>(type)];
    QFile file(QString::fromStdString(services::tools::defaultContentFixtures()) + "/catalogue/" +
               kind.name + ".json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    auto records = nlohmann::json::parse(file.readAll().toStdString());
    for (auto& record : records) {
        for (const char* field : kind.previews) record[field] = servedWav(record["productid"], 3000);
    }
    server.setCatalogue(kind.name, records);
}

inline std::string DesktopTest::servedPicture(const std::string& name, QSize size, QColor top,
                                             QColor bottom) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(bottom);
    for (int y = 0; y < size.height() / 2; ++y) {
        for (int x = 0; x < size.width(); ++x) image.setPixelColor(x, y, top);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const std::string path = "/picture/" + name + ".png";
    server.script(path, services::tools::PathBehaviour::withBody(bytes.toStdString()),
                  services::tools::Calls::Every);
    return server.origin() + path;
}

}  // namespace app::desktop::testing
