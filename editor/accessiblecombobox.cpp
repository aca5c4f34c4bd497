/*
 * Gives every QComboBox an accessible interface of its own, installed once as a factory through
 * install(). The box is named by its accessible name, falling back to the text it shows, and its
 * value is the typed or shown text. To a screen reader its children are its popup list and, when
 * it is editable, its line edit. The show-menu and press actions open the popup; any other action
 * goes to the base class.
 */
#include "accessiblecombobox.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>

namespace {

class NamedComboBox : public QAccessibleWidget
{
public:
    explicit NamedComboBox(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        // An accessible name set on the box wins, so a screen reader hears what the box is for,
        // and hears the value once, under Value.
        case QAccessible::Name: // unnamed, as Qt names it
            return box()->accessibleName().isEmpty() ? box()->currentText() : box()->accessibleName();
        case QAccessible::Value: return box()->isEditable() ? box()->lineEdit()->text() : box()->currentText();
        case QAccessible::Description:
            return box()->accessibleDescription().isEmpty() ? box()->toolTip() : box()->accessibleDescription();
        default: return QAccessibleWidget::text(kind);
        }
    }

    // Its list, and the field where one may type.
    int childCount() const override { return box()->isEditable() && box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->isEditable())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        return box()->isEditable() && child->object() == box()->lineEdit() ? 1 : -1;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = box()->isEditable();
        // Expanded follows whether the popup list is visible, and collapsed is always its
        // opposite.
        state.expanded = box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }
    void doAction(const QString& name) override
    {
        if (name == showMenuAction() || name == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    // Every box: its interface is made once, often before its name is set.
    auto* box = qobject_cast<QComboBox*>(object);
    // Any other object gets null, which leaves it to other factories and to Qt's own interfaces.
    return box ? new NamedComboBox(box) : nullptr;
}

} // namespace

namespace accessiblecombobox {

void install()
{
    // A function-local static runs its initialiser once, so the factory is installed only on the
    // first call.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace accessiblecombobox
