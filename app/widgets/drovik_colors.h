#pragma once

// The App's palette: one colour per role, each with its dark and its light value, and the colour
// mode that picks between them. Widgets read the palette each time they paint and never keep a
// colour, so a mode change shows at the next repaint.

#include <QColor>
#include <QRgb>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>

#include "app/services/preferences.h"
#include "app/services/root_services.h"
#include "app/services/state.h"

class QLineEdit;

namespace app::widgets {

using services::Brightness;

// The alpha of an opacity: round(255 x o), halves away from zero.
constexpr std::uint8_t alphaOf(double opacity) {
    const double scaled = 255.0 * opacity;
    return static_cast<std::uint8_t>(scaled + 0.5);
}

// A colour at an opacity: its RGB with alphaOf(opacity).
constexpr QRgb withOpacity(QRgb colour, double opacity) {
    return (colour & 0x00FFFFFFu) | (static_cast<QRgb>(alphaOf(opacity)) << 24);
}

// The palette entries: name, dark colour, light colour (0xAARRGGBB).
#define CRATELOOM_PALETTE(X)                                                     \
    X(mainBackgroundColor, 0xFF131418, 0xFFF1F1F1)                               \
    X(mainBackgroundColor2, 0x17FFFFFF, 0xFFF1F1F1)                              \
    X(tabLabelColor, 0xFFFFFFFF, 0xE5000000)                                     \
    X(tabUnselectedLabelColor, 0xB3FFFFFF, 0xE5000000)                           \
    X(listBorderColor, 0x14FFFFFF, 0x0A000000)                                   \
    X(dividerColor, 0x3DFFFFFF, 0x3D000000)                                      \
    X(contentsModal, 0xFF2C2D2F, 0xFFFFFFFF)                                     \
    X(okButtonColor, 0xFFFFFFFF, 0xFF00A3FF)                                     \
    X(okButtonTextColor, 0xFF131418, 0xFFFFFFFF)                                 \
    X(cancelButtonBorderColor, 0x29FFFFFF, 0x29000000)                           \
    X(alertIconColor, 0xFFFFF500, 0xFFFFA500)                                    \
    X(installingDialogAlertColor, 0xFFFFF400, 0xFFFFA500)                        \
    X(listSelectedColor, 0x663D92F6, 0x6659A5FF)                                 \
    X(listInformationLineColor, 0x0AFFFFFF, 0x0A000000)                          \
    X(listIconColor, 0x4DFFFFFF, 0x4D000000)                                     \
    X(listInformationGradationTopColor, 0xFF191919, 0xFFC8C8C8)                  \
    X(listInformationGradationEndColor, 0xFF1E1E1E, 0xB3E3E3E3)                  \
    X(switchTrackColor, 0x3DFFFFFF, 0x29000000)                                  \
    X(advancedSearchAreaBackgroundColor, 0xFF404143, 0xFFFFFFFF)                 \
    X(advancedButtonBackgroundColor, 0x14FFFFFF, 0x29000000)                     \
    X(advancedButtonSelectedColor, 0x3DFFFFFF, 0x0A000000)                       \
    X(desktopAdvancedButtonBackgroundColor, 0xFF26272A, 0x29000000)              \
    X(desktopAdvancedButtonBorderColor, 0xFF404043, 0x29000000)                  \
    X(desktopAdvancedButtonSelectedColor, 0xFF4C4C4F, 0x0A000000)                \
    X(desktopAdvancedButtonSelectedBorderColor, 0xFF6C6C6E, 0x3D000000)          \
    X(appBarGradationTopColor, 0xFF38383B, 0x1FFFFFFF)                           \
    X(appBarGradationMiddleColor, 0xFF2E2F32, 0x13FFFFFF)                        \
    X(appBarGradationEndColor, 0xFF232426, 0x08FFFFFF)                           \
    X(appBarPageInvisibleColor, 0x80000000, 0x3F202020)                          \
    X(appBarBackgroundColor, 0xFFFFFFFF, 0xFF000000)                             \
    X(appBarTextColor, 0xE5000000, 0xFFFFFFFF)                                   \
    X(appBarUnselectedBarColor, 0xFF9B9B9B, 0xFF787878)                          \
    X(appBarMemoryBackgroundColor, 0x29000000, 0x29FFFFFF)                       \
    X(appBellColor, 0xFF000000, 0xFFFFFFFF)                                      \
    X(appMenuColor, 0x80000000, 0x80FFFFFF)                                      \
    X(appMenuDisabledColor, 0x1A000000, 0x1AFFFFFF)                              \
    X(memoryBaseColor, 0xFF19191A, 0x40202020)                                   \
    X(connectYourKeyboardBackgroundColor, 0xFFE3E65D, 0xFFA7AA24)                \
    X(packNameTextFieldCursorColor, 0x80FFFFFF, 0x80000000)                      \
    X(sortListBorderColor, 0xFF303132, 0xFFE7E7E7)                               \
    X(sortButtonUnSelectedColor, 0xFF505050, 0xFFFFFFFF)                         \
    X(sortPopupBackgroundColor, 0xFF505050, 0xFFFAFAFA)                          \
    X(snackBarColor, 0xFF545456, 0xFFBABABA)                                     \
    X(snackBarBorderColor, 0xFF7A7A7C, 0xFF959595)                               \
    X(instrumentPopUpBackgroundColor, 0xFF505050, 0xFFF1F1F1)                    \
    X(instrumentPopUpBorderColor, 0x3DFFFFFF, 0x3F202020)                        \
    X(mobileAppBarBackgroundColor, 0xC8242424, 0xFFFFFFFF)                       \
    X(mobileCleanupButtonColor, 0x29000000, 0xFFFFFFFF)

struct PaletteEntry {
    std::string_view name;
    QRgb dark;
    QRgb light;
};

// Every entry, in table order.
inline constexpr PaletteEntry kPaletteEntries[] = {
#define CRATELOOM_PALETTE_ENTRY(name, dark, light) {#name, dark, light},
    CRATELOOM_PALETTE(CRATELOOM_PALETTE_ENTRY)
#undef CRATELOOM_PALETTE_ENTRY
};

// The colour mode as the state container publishes it: dark until setMode says otherwise.
class ColorModeStateNotifier : public services::Notifier<Brightness> {
public:
    ColorModeStateNotifier() : Notifier(Brightness::dark) {}

private:
    friend class DrovikColors;  // only setMode sets it
    friend class AppearanceService;
    void set(Brightness brightness) { setState(brightness); }
};

extern const services::Provider<ColorModeStateNotifier> colorModeNotifierProvider;

// The notifier through which setMode publishes; the root stores it at each build.
extern std::shared_ptr<ColorModeStateNotifier> colorModeStateNotifier;

class DrovikColors {
public:
#define CRATELOOM_PALETTE_GETTER(name, dark, light) \
    QColor name() const { return pick(dark, light); }
    CRATELOOM_PALETTE(CRATELOOM_PALETTE_GETTER)
#undef CRATELOOM_PALETTE_GETTER

    // The second name of tabLabelColor.
    QColor textColor() const { return tabLabelColor(); }

    // The colour of an entry by its name; invalid for a name that is not an entry.
    QColor byName(std::string_view name) const;

    // The same in both modes.
    static constexpr QRgb markedIconColor = 0xFFFF4949;
    static constexpr QRgb dialogBarrierColor = withOpacity(0xFF000000, 0.800000011920929);
    static constexpr QRgb destructiveRed = 0xFFF30E0E;
    static constexpr QRgb accentBlue = 0xFF00A3FF;
    static constexpr QRgb accentYellow = 0xFFE3E65D;
    static constexpr QRgb darkInk = 0xFF131418;
    static constexpr QRgb clearRed = 0xFFFC4A4A;
    static constexpr QRgb alertRed = 0xFFE93A3D;
    static constexpr QRgb slateGrey = 0xFF6B717F;
    static constexpr QRgb white = 0xFFFFFFFF;
    static constexpr QRgb popupShadow = 0x3F000000;

    Brightness brightness() const { return brightness_; }

    // Stores the brightness, then sets colorModeStateNotifier to it (which publishes only a
    // change), so that whoever rebuilds on it already reads the new colours.
    void setMode(Brightness brightness);

private:
    QColor pick(QRgb dark, QRgb light) const {
        return QColor::fromRgba(brightness_ == Brightness::dark ? dark : light);
    }

    Brightness brightness_ = Brightness::dark;
};

// The App's one palette.
DrovikColors& drovikColors();

// A colour as a style sheet writes it, alpha included.
QString cssColour(const QColor& colour);

// The root theme's scroll bars as a style sheet: 4 thick with rounded ends, the thumb in
// tabLabelColor on a listBorderColor track, without arrow buttons.
QString scrollBarStyleSheet(const DrovikColors& colours);

// A text field drawn over a box its owner paints: the field's own panel and frame stay
// transparent, its text is in tabLabelColor and its selection in listSelectedColor. Under the
// window's style sheet only a style sheet of the field's own keeps the panel from being filled;
// it is set again only when the mode's colours changed, so a call from a paint is cheap.
void applyBoxedFieldStyle(QLineEdit* field);

// The palette's part of the root: makes the palette at creation, publishes the stored mode,
// hands the colour mode's changes to the root and repaints every widget when the mode changes.
class AppearanceService : public services::AppearancePart {
public:
    void createPalette() override;
    void setMode(Brightness brightness) override;
    services::Subscriptions watchColourMode(services::ProviderContainer& container,
                                            std::function<void()> changed) override;
};

}  // namespace app::widgets
