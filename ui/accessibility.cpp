// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/accessibility.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace ui {
namespace {

// Dynamic property that marks an object for the factory below; hideFromAssistiveTechnology sets it
// to true.
constexpr const char* HiddenProperty = "hiddenFromAssistiveTechnology";

bool isHidden(const QObject* object)
{
    return object && object->property(HiddenProperty).toBool();
}

// Handed out in place of a hidden control: no parent, no children, no text, no role and an
// invisible state, so a reader that asks for the control itself learns nothing of it.
class SilentControl final : public QAccessibleObject
{
public:
    using QAccessibleObject::QAccessibleObject;

    QAccessibleInterface* parent() const override { return nullptr; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::Role role() const override { return QAccessible::NoRole; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = true;
        return state;
    }
};

// Lists the children that QAccessibleWidget would list, passed through keep_. The list is rebuilt
// on every call, so counts and indices always follow the current property values.
class FilteredWidget final : public QAccessibleWidget
{
public:
    FilteredWidget(QWidget* widget, ChildFilter keep) : QAccessibleWidget(widget), keep_(std::move(keep)) {}

    int childCount() const override { return static_cast<int>(listed().size()); }
    QAccessibleInterface* child(int index) const override { return listed().value(index); }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return static_cast<int>(listed().indexOf(child));
    }

private:
    QList<QAccessibleInterface*> listed() const
    {
        QList<QAccessibleInterface*> children;
        for (int i = 0, all = QAccessibleWidget::childCount(); i < all; ++i) {
            QAccessibleInterface* child = QAccessibleWidget::child(i);
            if (child && keep_(this, child))
                children.append(child);
        }
        return children;
    }

    ChildFilter keep_;
};

// Hidden objects get a silent interface. A plain QWidget with at least one hidden direct child
// gets a filtered interface that leaves hidden children out. For anything else the factory returns
// null, so Qt goes on to its other factories and its built-in interfaces.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (isHidden(object))
        return makeSilentInterface(object);
    if (className == QLatin1String("QWidget") && object && object->isWidgetType()) {
        const auto children = object->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        if (std::any_of(children.begin(), children.end(), isHidden))
            return makeFilteredWidgetInterface(
                static_cast<QWidget*>(object),
                [](const QAccessibleInterface*, QAccessibleInterface* child) { return !isHidden(child->object()); });
    }
    return nullptr;
}

// Drops the interface made for an object, if any, so that the next one comes from the factory.
void forgetInterface(QObject* object)
{
    // Deleting by id drops the cached interface; the next query for the object builds a new one
    // through the factories.
    if (QAccessibleInterface* known = object ? QAccessible::queryAccessibleInterface(object) : nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

} // namespace

QAccessibleInterface* makeSilentInterface(QObject* object)
{
    return std::make_unique<SilentControl>(object).release();
}

QAccessibleInterface* makeFilteredWidgetInterface(QWidget* widget, ChildFilter keep)
{
    return std::make_unique<FilteredWidget>(widget, std::move(keep)).release();
}

void hideFromAssistiveTechnology(QWidget* control)
{
    QAccessible::installFactory(&factory);
    // The property is set before the interfaces are forgotten, so the ones rebuilt for the control
    // and its parent already see it.
    control->setProperty(HiddenProperty, true);
    // An event announced while the window was being built may already have made interfaces
    // that show the control.
    forgetInterface(control);
    forgetInterface(control->parentWidget());
}

} // namespace ui
