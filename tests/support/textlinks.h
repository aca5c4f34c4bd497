#ifndef TEXTLINKS_H
#define TEXTLINKS_H

#include <QPoint>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>

// Where a learner clicks the link of `view` to `href`: inside its first
// letter, in the view's own coordinates; a null point where it has none.
inline QPoint linkPoint(const QTextBrowser* view, const QString& href)
{
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == href) {
                QTextCursor cursor(view->document());
                cursor.setPosition(it.fragment().position() + 1);
                return view->cursorRect(cursor).center();
            }
        }
    }
    return {};
}

#endif // TEXTLINKS_H
