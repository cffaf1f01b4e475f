#include "pasteroom.h"

#include "guardedapplication.h"
#include "memoryroom.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <cstdint>
#include <new>

namespace {

// Whether the field has room for `pasted` characters in place of its selection; shows the box
// when it has not.
bool RoomForPaste(const QLineEdit &edit, qsizetype pasted)
{
    const auto characters =
        std::uint64_t(edit.text().size() - edit.selectionLength()) + std::uint64_t(pasted);
    if (characters * PasteBytesPerCharacter + host::MemoryToGoOn <= host::MemoryRoom())
        return true;
    ShowException(std::bad_alloc());
    return false;
}

bool RoomForClipboard(const QLineEdit &edit, QClipboard::Mode mode)
{
    return RoomForPaste(edit, QGuiApplication::clipboard()->text(mode).size());
}

// The clipboard a paste key takes from: on X11, Ctrl+Shift+Insert pastes the selection.
QClipboard::Mode PasteKeyMode(const QKeyEvent &event)
{
    const bool selection = QGuiApplication::clipboard()->supportsSelection()
                           && event.key() == Qt::Key_Insert
                           && event.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    return selection ? QClipboard::Selection : QClipboard::Clipboard;
}

// The paste entry of a field's standard menu: by its name where Qt gives it one (Qt 6.4 does not),
// else by its text, Qt's own, translated as Qt translates it, before the keys it shows.
QAction *PasteAction(const QMenu &menu)
{
    const QString text = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction *action : menu.actions()) {
        if (action->objectName() == QLatin1String("edit-paste")
            || action->text().section(u'\t', 0, 0) == text)
            return action;
    }
    return nullptr;
}

class PasteGuard : public QObject {
public:
    explicit PasteGuard(QLineEdit *edit) : QObject(edit), edit_(edit) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only the events a paste comes by: the field is asked nothing for the others, which
        // come while it is being destroyed too.
        const QEvent::Type type = event->type();
        if (watched != edit_
            || (type != QEvent::KeyPress && type != QEvent::MouseButtonRelease
                && type != QEvent::Drop && type != QEvent::ContextMenu)
            || edit_->isReadOnly())
            return false;
        switch (type) {
        case QEvent::KeyPress: {
            const auto *key = static_cast<QKeyEvent *>(event);
            return key->matches(QKeySequence::Paste)
                   && !RoomForClipboard(*edit_, PasteKeyMode(*key));
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            return mouse->button() == Qt::MiddleButton
                   && QGuiApplication::clipboard()->supportsSelection()
                   && edit_->rect().contains(mouse->position().toPoint())
                   && !RoomForClipboard(*edit_, QClipboard::Selection);
        }
        case QEvent::Drop: {
            const QMimeData *data = static_cast<QDropEvent *>(event)->mimeData();
            if (data && data->hasText() && !RoomForPaste(*edit_, data->text().size())) {
                event->ignore();
                return true;
            }
            return false;
        }
        case QEvent::ContextMenu:
            ShowContextMenu(*static_cast<QContextMenuEvent *>(event));
            return true;
        default:
            return false;
        }
    }

private:
    // The field's own menu, whose paste measures first.
    void ShowContextMenu(const QContextMenuEvent &event)
    {
        QMenu *menu = edit_->createStandardContextMenu();
        if (!menu)
            return;
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (QAction *paste = PasteAction(*menu)) {
            QObject::disconnect(paste, &QAction::triggered, edit_, nullptr);
            QLineEdit *edit = edit_;
            QObject::connect(paste, &QAction::triggered, edit, [edit] {
                if (RoomForClipboard(*edit, QClipboard::Clipboard))
                    edit->paste();
            });
        }
        menu->popup(event.globalPos());
    }

    QLineEdit *edit_;
};

}  // namespace

void GuardPastes(QLineEdit *edit) { edit->installEventFilter(new PasteGuard(edit)); }
