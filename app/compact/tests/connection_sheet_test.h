/*
 * Lets a test open the connection sheet, press its controls and read its state. Sheet, stack, top
 * page and control are looked up afresh on every call, so the helpers follow the sheet as its
 * pages change or it closes. With no sheet open they give null, an empty name or an empty list.
 * The base class must supply page, container, layer and tap.
 */
#pragma once

// Drives the compact connection sheet of a test's window through its controls by object name.

#include <QAbstractButton>

#include "app/compact/connection_sheet.h"
#include "app/compact/page_stack.h"
#include "app/compact/contents_bar.h"
#include "app/widgets/popups.h"

namespace app::compact::testing {

template <class Base>
class ConnectionSheetTestOn : public Base {
protected:
    void open(ConnectionLook look = ConnectionLook::menu, double height = kConnectionSheetHeight) {
        showConnectionSheet(this->page.get(), this->container, height, look);
        engine::testing::drainEvents();
    }
    QWidget* sheet() const { return this->layer("dialog.connection"); }
    bool isOpen() const { return sheet() != nullptr; }
    void closeAll() {
        for (QWidget* open : widgets::openDialogLayers(this->page.get())) widgets::dialogHolding(open).close();
        engine::testing::drainEvents();
    }
    PageStack* stack() const {
        return sheet() ? sheet()->template findChild<PageStack*>("dialog.connection.stack") : nullptr;
    }
    QWidget* top() const { return stack() ? stack()->top() : nullptr; }
    QString pageName() const { return top() ? top()->objectName() : QString(); }
    template <class W = QAbstractButton>
    W* control(const QString& name) const {
        return top() ? top()->template findChild<W*>("compact.connection." + name) : nullptr;
    }
    void press(const QString& name) {
        // The assertion returns from this helper alone; the calling test runs on after the
        // failure.
        auto* button = control(name);
        ASSERT_NE(button, nullptr) << name.toStdString() << " on " << pageName().toStdString();
        this->tap(button);
    }
    // A missing strip gives -1, which no comparison with 1.0 can mistake for a shown one.
    double opacity(const QString& name) const {
        auto* strip = control<ConnectionStripButton>(name);
        return strip ? strip->opacity() : -1;
    }
    std::vector<QString> rowLabels() const {
        std::vector<QString> labels;
        // The first missing number ends the loop, so rows after a gap would not be listed.
        for (int row = 0; auto* button = control("row." + QString::number(row)); ++row)
            labels.push_back(button->text());
        return labels;
    }
};

}  // namespace app::compact::testing
