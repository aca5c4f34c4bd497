/*
 * Builds the transcript editor's main window: tool bars and menus of file, edit, format, tool and
 * checking actions around a spell-checked text area, with a notice area above it. The constructor
 * runs the setup steps before it wires the actions to the text, because those connections use the
 * actions the steps create; a recovery journal and a single-shot autosave timer follow the
 * document's changes. Format actions write through mergeTextFormat(), and the show methods mirror
 * the format at the cursor back into the bar. Tool bars are laid out on lines again after width,
 * style or font changes, and keys the text leaves alone go out through keyDelegate.
 */
#include "textedit.h"

#include "accessiblecombobox.h"
#include "checkpane.h"
#include "hints.h"
#include "noticearea.h"
#include "spellcheckedtextedit.h"
#include "dictionarychoice.h"
#include "diffdialog.h"
#include "phoneticdialog.h"
#include "skinframe.h"
#include "recoveryjournal.h"
#include "spellcheckdialog.h"
#include "speller.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QTextList>
#include <QResizeEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A path relative to the working directory; every image file below is looked up under it.
const QString iconFolder = QStringLiteral("./skin/default/images/win");

// The desktop theme's icon of that name when it has one, else the image file of the program's own
// set.
QIcon themed(const char* theme, const char* file)
{
    return QIcon::fromTheme(QLatin1String(theme), QIcon(iconFolder + QLatin1String(file)));
}

// The formatting icons are glyphs of one colour: drawn in the palette's
// button text colour they read on a light desktop and a dark one alike
// (a theme's or our own dark glyphs on a dark tool bar read at 1.7:1).
QIcon glyphIcon(const QString& file, const QColor& ink)
{
    // An image that fails to load gives a null icon rather than a blank square of ink.
    const QPixmap source(file);
    if (source.isNull())
        return {};
    QPixmap tinted(source.size());
    // The copy keeps the source's device pixel ratio, so a high-density image is not shown at
    // twice its size.
    tinted.setDevicePixelRatio(source.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, source);
    // SourceIn keeps the fill only where the glyph was drawn, with the glyph's alpha: its shape in
    // the ink colour, its smooth edges kept.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), ink);
    return QIcon(tinted);
}

QPixmap swatch(const QColor& colour)
{
    // A 24 by 24 square of the colour, used as the colour action's icon.
    QPixmap pixmap(24, 24);
    pixmap.fill(colour);
    return pixmap;
}

} // namespace

TextEdit::TextEdit(QWidget* parent)
    : QMainWindow(parent)
{
    accessiblecombobox::install(); // the bar's lists read by their names
    setToolButtonStyle(Qt::ToolButtonFollowStyle);
    // One timer for every reflow: each resize, style or font change restarts it, so a burst of
    // them lays the bars out once, when control returns to the event loop.
    flowTimer = new QTimer(this);
    flowTimer->setSingleShot(true);
    connect(flowTimer, &QTimer::timeout, this, &TextEdit::flowToolBars);
    setupFileActions();
    setupEditActions();
    setupTextActions();
    setupToolActions();

    // The actions and lists above exist before the text area; the connections from here on need
    // both.
    textEdit = new SpellCheckedTextEdit(this);
    textEdit->viewport()->installEventFilter(this); // files dropped on the text
    textEdit->installEventFilter(this);             // the checking keys, before the text takes them
    connect(textEdit, &QTextEdit::currentCharFormatChanged, this, &TextEdit::currentCharFormatChanged);
    connect(textEdit, &QTextEdit::cursorPositionChanged, this, &TextEdit::cursorPositionChanged);
    connect(textEdit, &QTextEdit::textChanged, this, &TextEdit::typing);
    // Notices (where the transcript is kept, a copy that cannot be made)
    // above the text, in the window.
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    notices = new NoticeArea(page);
    pageLayout->addWidget(notices);
    pageLayout->addWidget(textEdit, 1);
    setCentralWidget(page);
    textEdit->setAccessibleName(tr("Transcript"));
    setupChecking();
    setupMenus();
    // The bar's lists are read by their purpose, not by the value they show.
    comboStyle->setAccessibleName(tr("Paragraph Style"));
    comboFont->setAccessibleName(tr("Font"));
    comboSize->setAccessibleName(tr("Font Size"));
    comboDictionary->setAccessibleName(tr("Spelling Dictionary"));
    // An editable box's line edit is a child of its own to a screen reader, so it gets the box's
    // name too.
    comboFont->lineEdit()->setAccessibleName(comboFont->accessibleName());
    comboSize->lineEdit()->setAccessibleName(comboSize->accessibleName());
    for (QToolBar* bar : findChildren<QToolBar*>()) {
        // Qt's button for what does not fit in a narrow window.
        if (auto* more = bar->findChild<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
            more->setAccessibleName(tr("More Tools"));
    }
    textEdit->setFocus();
    // The journal watches this document and writes to its default folder; its failures are shown
    // through tellJournalFailed.
    journal = new recovery::RecoveryJournal(textEdit->document(), recovery::RecoveryJournal::defaultFolder(), this);
    connect(journal, &recovery::RecoveryJournal::failed, this, &TextEdit::tellJournalFailed);
    autoSaveTimer = new QTimer(this);
    autoSaveTimer->setSingleShot(true);
    autoSaveTimer->setInterval(autoSaveDelayMs);
    connect(autoSaveTimer, &QTimer::timeout, this, &TextEdit::autoSave);
    // From the first change on, not from the last: typing on does not put
    // the save off.
    connect(textEdit->document(), &QTextDocument::contentsChanged, this, [this] {
        if (!autoSaveTimer->isActive())
            autoSaveTimer->start();
        // A recording's transcript not on the disc yet is written at the
        // first keystroke: where it goes is known (and said) at once.
        if (!recording.isEmpty() && !fileName.isEmpty() && !QFileInfo::exists(fileName))
            QTimer::singleShot(0, this, &TextEdit::autoSave);
    });
    setDocumentFileName(QString());

    showFont(textEdit->font());
    showColor(textEdit->textColor());
    showAlignment(textEdit->alignment());

    QTextDocument* document = textEdit->document();
    // From here on the actions follow the document's signals; the lines after them set the state
    // the document has now, as no signal comes for that.
    connect(document, &QTextDocument::modificationChanged, actionSave, &QAction::setEnabled);
    connect(document, &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
    connect(document, &QTextDocument::undoAvailable, actionUndo, &QAction::setEnabled);
    connect(document, &QTextDocument::redoAvailable, actionRedo, &QAction::setEnabled);
    setWindowModified(document->isModified());
    actionSave->setEnabled(document->isModified());
    actionUndo->setEnabled(document->isUndoAvailable());
    actionRedo->setEnabled(document->isRedoAvailable());

    connect(actionUndo, &QAction::triggered, textEdit, &QTextEdit::undo);
    connect(actionRedo, &QAction::triggered, textEdit, &QTextEdit::redo);
    connect(actionCut, &QAction::triggered, textEdit, &QTextEdit::cut);
    connect(actionCopy, &QAction::triggered, textEdit, &QTextEdit::copy);
    connect(actionPaste, &QAction::triggered, textEdit, &QTextEdit::paste);
    // Nothing is selected at the start; copyAvailable turns Cut and Copy on with the first
    // selection and off when it goes.
    actionCut->setEnabled(false);
    actionCopy->setEnabled(false);
    connect(textEdit, &QTextEdit::copyAvailable, actionCut, &QAction::setEnabled);
    connect(textEdit, &QTextEdit::copyAvailable, actionCopy, &QAction::setEnabled);
    if (QClipboard* clipboard = QApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &TextEdit::clipboardDataChanged);
    // Called once by hand, so Paste starts in step with what the clipboard already holds.
    clipboardDataChanged();

    // The start-up document: the guide beside the program (a document
    // named on the command line comes after, through the player).
    if (!loadDocument(guidePath))
        fileNew();
    skin = new SkinFrame(this);
    skin->startSkinning();
}

TextEdit::~TextEdit()
{
    // The children are deleted after this window has stopped being one:
    // the signals their deletion still sends (taking the spelling
    // highlighter off ends an edit of the text) must not reach its slots.
    textEdit->disconnect(this);
    textEdit->document()->disconnect(this);
    delete journal; // what is still gathered reaches the disk while the text exists
    journal = nullptr;
    delete skin; // its filters come off while the window still exists
}

void TextEdit::setupFileActions()
{
    QToolBar* bar = addToolBar(tr("File Actions"));
    fileMenu = menuBar()->addMenu(tr("&File"));
    // One QAction serves the bar and the menu, so its shortcut and enabled state are shared by
    // both.
    QAction* a = bar->addAction(themed("document-new", "/filenew.png"), tr("&New"), this, &TextEdit::fileNew);
    // A low-priority action shows no text beside its icon when the bar puts text beside icons; the
    // menu still shows it.
    a->setPriority(QAction::LowPriority);
    a->setShortcut(QKeySequence::New);
    fileMenu->addAction(a);
    a = bar->addAction(themed("document-open", "/fileopen.png"), tr("&Open..."), this, &TextEdit::fileOpen);
    a->setShortcut(QKeySequence::Open);
    fileMenu->addAction(a);
    actionSave = bar->addAction(themed("document-save", "/filesave.png"), tr("&Save"), this, &TextEdit::fileSave);
    actionSave->setShortcut(QKeySequence::Save);
    // Off until the document is modified; the constructor ties it to modificationChanged after
    // this.
    actionSave->setEnabled(false);
    fileMenu->addAction(actionSave);
    a = fileMenu->addAction(tr("Save &As..."), this, &TextEdit::fileSaveAs);
    a->setObjectName(QStringLiteral("actionSaveAs"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    fileMenu->addSeparator();
    a = bar->addAction(themed("document-print", "/fileprint.png"), tr("&Print..."), this, &TextEdit::filePrint);
    a->setPriority(QAction::LowPriority);
    a->setShortcut(QKeySequence::Print);
    fileMenu->addAction(a);
    a = bar->addAction(themed("exportpdf", "/exportpdf.png"), tr("&Export PDF..."), this, &TextEdit::filePrintPdf);
    a->setPriority(QAction::LowPriority);
    a->setShortcut(Qt::CTRL | Qt::Key_D);
    fileMenu->addAction(a);
}

void TextEdit::setupEditActions()
{
    QToolBar* bar = addToolBar(tr("Edit Actions"));
    // No slot here: the constructor connects these to the text area once that exists.
    actionUndo = bar->addAction(themed("edit-undo", "/editundo.png"), tr("&Undo"));
    actionUndo->setShortcut(QKeySequence::Undo);
    actionRedo = bar->addAction(themed("edit-redo", "/editredo.png"), tr("&Redo"));
    actionRedo->setPriority(QAction::LowPriority);
    actionRedo->setShortcut(QKeySequence::Redo);
    actionCut = bar->addAction(themed("edit-cut", "/editcut.png"), tr("Cu&t"));
    actionCut->setPriority(QAction::LowPriority);
    actionCut->setShortcut(QKeySequence::Cut);
    actionCopy = bar->addAction(themed("edit-copy", "/editcopy.png"), tr("&Copy"));
    actionCopy->setPriority(QAction::LowPriority);
    actionCopy->setShortcut(QKeySequence::Copy);
    actionPaste = bar->addAction(themed("edit-paste", "/editpaste.png"), tr("&Paste"));
    actionPaste->setPriority(QAction::LowPriority);
    actionPaste->setShortcut(QKeySequence::Paste);
    QMenu* menu = menuBar()->addMenu(tr("&Edit"));
    menu->addActions({actionUndo, actionRedo});
    menu->addSeparator();
    menu->addActions({actionCut, actionCopy, actionPaste});
    menu->addSeparator();
    QAction* all = menu->addAction(tr("Select &All"), this, [this] { textEdit->selectAll(); });
    all->setShortcut(QKeySequence::SelectAll);
    all->setShortcutContext(Qt::WidgetShortcut); // the text's own key; shown here
}

void TextEdit::setupTextActions()
{
    QToolBar* bar = addToolBar(tr("Format Actions"));
    // The formatting glyphs get their images from paintGlyphs().
    actionTextBold = bar->addAction(QIcon(), tr("&Bold"), this, &TextEdit::textBold);
    actionTextBold->setShortcut(Qt::CTRL | Qt::Key_B);
    actionTextBold->setPriority(QAction::LowPriority);
    QFont bold;
    bold.setBold(true);
    // The action's font shows its effect on its own menu entry and button.
    actionTextBold->setFont(bold);
    actionTextBold->setCheckable(true);

    actionTextItalic = bar->addAction(QIcon(), tr("&Italic"), this, &TextEdit::textItalic);
    actionTextItalic->setPriority(QAction::LowPriority);
    actionTextItalic->setShortcut(Qt::CTRL | Qt::Key_I);
    QFont italic;
    italic.setItalic(true);
    actionTextItalic->setFont(italic);
    actionTextItalic->setCheckable(true);

    actionTextUnderline = bar->addAction(QIcon(), tr("&Underline"), this,
                                         &TextEdit::textUnderline);
    actionTextUnderline->setShortcut(Qt::CTRL | Qt::Key_U);
    actionTextUnderline->setPriority(QAction::LowPriority);
    QFont underline;
    underline.setUnderline(true);
    actionTextUnderline->setFont(underline);
    actionTextUnderline->setCheckable(true);

    // The group makes the alignments exclusive, and its one triggered signal hands the action
    // chosen to textAlign().
    auto* group = new QActionGroup(this);
    connect(group, &QActionGroup::triggered, this, &TextEdit::textAlign);
    // The buttons read the way lines run.
    if (QApplication::isLeftToRight()) {
        actionAlignLeft = new QAction(QIcon(), tr("&Left"), group);
        actionAlignCenter = new QAction(QIcon(), tr("C&enter"), group);
        actionAlignRight = new QAction(QIcon(), tr("&Right"), group);
    } else {
        actionAlignRight = new QAction(QIcon(), tr("&Right"), group);
        actionAlignCenter = new QAction(QIcon(), tr("C&enter"), group);
        actionAlignLeft = new QAction(QIcon(), tr("&Left"), group);
    }
    // Justify is always last, whichever way the lines run.
    actionAlignJustify = new QAction(QIcon(), tr("&Justify"), group);
    actionAlignLeft->setShortcut(Qt::CTRL | Qt::Key_L);
    actionAlignCenter->setShortcut(Qt::CTRL | Qt::Key_E);
    actionAlignRight->setShortcut(Qt::CTRL | Qt::Key_R);
    actionAlignJustify->setShortcut(Qt::CTRL | Qt::Key_J);
    for (QAction* a : group->actions()) {
        a->setCheckable(true);
        a->setPriority(QAction::LowPriority);
    }
    bar->addActions(group->actions());
    // Each glyph action with its image file, kept so that paintGlyphs() can tint them all again
    // when the palette changes.
    glyphs = {{actionTextBold, QStringLiteral("/textbold.png")},      {actionTextItalic, QStringLiteral("/textitalic.png")},
              {actionTextUnderline, QStringLiteral("/textunder.png")}, {actionAlignLeft, QStringLiteral("/textleft.png")},
              {actionAlignCenter, QStringLiteral("/textcenter.png")},  {actionAlignRight, QStringLiteral("/textright.png")},
              {actionAlignJustify, QStringLiteral("/textjustify.png")}};
    paintGlyphs();

    // A black swatch to start with; showColor() repaints it with the colour at the cursor.
    actionTextColor = bar->addAction(swatch(Qt::black), tr("&Color..."), this, &TextEdit::textColor);
    QMenu* menu = menuBar()->addMenu(tr("F&ormat"));
    menu->addActions({actionTextBold, actionTextItalic, actionTextUnderline});
    menu->addSeparator();
    menu->addActions(group->actions());
    menu->addSeparator();
    menu->addAction(actionTextColor);

    // The lists get a bar of their own on a new line of the top area; flowToolBars() keeps that
    // bar at the start of a line.
    addToolBarBreak(Qt::TopToolBarArea);
    bar = addToolBar(tr("Format Actions"));
    comboBar = bar;
    bar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    comboStyle = new QComboBox(bar);
    comboStyle->addItems({tr("Standard"), tr("Bullet List (Disc)"), tr("Bullet List (Circle)"),
                          tr("Bullet List (Square)"), tr("Ordered List (Decimal)"), tr("Ordered List (Alpha lower)"),
                          tr("Ordered List (Alpha upper)"), tr("Ordered List (Roman lower)"),
                          tr("Ordered List (Roman upper)")});
    bar->addWidget(comboStyle);
    // activated comes from a choice by the user, even of the item already shown, and not from
    // showFont() setting the index as the cursor moves.
    connect(comboStyle, &QComboBox::activated, this, &TextEdit::textStyle);

    comboFont = new QFontComboBox(bar);
    // As wide as a usual font's name, not the longest: the bar fits a
    // narrow window (the list opens as wide as its names).
    for (QComboBox* combo : {static_cast<QComboBox*>(comboStyle), static_cast<QComboBox*>(comboFont)}) {
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // Wide enough for about 12 characters and an icon, however long the longest item is.
        combo->setMinimumContentsLength(12);
    }
    bar->addWidget(comboFont);
    connect(comboFont, &QComboBox::textActivated, this, &TextEdit::textFamily);

    comboSize = new QComboBox(bar);
    comboSize->setObjectName(QStringLiteral("comboSize"));
    // Editable, so any size may be typed; textSize() turns away whatever is not a positive number.
    comboSize->setEditable(true);
    bar->addWidget(comboSize);
    for (int size : QFontDatabase::standardSizes())
        comboSize->addItem(QString::number(size));
    // The application font's size, if the standard list has it; otherwise findText gives -1, which
    // leaves no item current.
    comboSize->setCurrentIndex(comboSize->findText(QString::number(QApplication::font().pointSize())));
    connect(comboSize, &QComboBox::textActivated, this, &TextEdit::textSize);

    // The lists of the bar, from the menu: the list opens with the keyboard
    // in it, and the choice made, the keyboard is back in the text.
    menu->addSeparator();
    // Adds a menu entry that puts the keyboard in the list and opens it, and sends the keyboard
    // back to the text once an item is chosen.
    const auto choose = [this, menu](const QString& text, QComboBox* combo) {
        menu->addAction(text, this, [combo] {
            combo->setFocus(Qt::ShortcutFocusReason);
            combo->showPopup();
        });
        // This also follows a mouse choice on the bar, so every choice returns the keyboard to the
        // text.
        connect(combo, &QComboBox::activated, this, [this] { textEdit->setFocus(); });
    };
    choose(tr("Paragraph &Style..."), comboStyle);
    choose(tr("&Font..."), comboFont);
    choose(tr("Font Si&ze..."), comboSize);
}

void TextEdit::setupToolActions()
{
    QToolBar* bar = addToolBar(tr("Lenmoss Actions"));
    actionSpellCheck = bar->addAction(QIcon(QPixmap(iconFolder + QStringLiteral("/checkSpell.png"))),
                                      tr("&Spell Check..."), this, &TextEdit::checkSpelling);
    actionPhoneticLookup = bar->addAction(QIcon(QPixmap(iconFolder + QStringLiteral("/dict.png"))),
                                          tr("Look Up the &Pronunciation..."), this, &TextEdit::lookupPhonetic);
    actionDiffText = bar->addAction(QIcon(QPixmap(iconFolder + QStringLiteral("/diff.png"))), tr("&Compare with a Text..."), this,
                                    &TextEdit::diffText);
    actionCheck = bar->addAction(style()->standardIcon(QStyle::SP_DialogApplyButton), tr("Check the Sentence"), this,
                                 &TextEdit::checkDictation);
    // Short words on the buttons where a style shows text (the menus keep
    // the whole names); with text beside the icons, only the checks'.
    // A screen reader reads the whole names.
    const std::pair<QAction*, QString> shortened[] = {
        {actionPhoneticLookup, tr("Pronunciation")}, {actionDiffText, tr("Compare")}, {actionCheck, tr("Check")}};
    for (const auto& [action, word] : shortened) {
        // The whole name is taken before the short word replaces it. A tooltip that was never set
        // follows the icon text and would now be the short word, so it gets the whole name back.
        const QString whole = action->iconText();
        action->setIconText(word);
        if (action->toolTip() == word)
            action->setToolTip(whole);
        // The action's tool button, read by the whole name whatever word it shows.
        bar->widgetForAction(action)->setAccessibleName(whole);
    }
    actionPhoneticLookup->setPriority(QAction::LowPriority);
    actionDiffText->setPriority(QAction::LowPriority);
    actionCheck->setToolTip(tr("Check the sentence you are typing against its answer (Ctrl+Return)"));
    actionCheck->setObjectName(QStringLiteral("actionCheck"));

    // Which English the spelling follows; remembered for the next run.
    comboDictionary = new QComboBox(bar);
    comboDictionary->setToolTip(tr("Spelling"));
    comboDictionary->addItem(tr("English (UK)"), QStringLiteral("en_GB"));
    comboDictionary->addItem(tr("English (US)"), QStringLiteral("en_US"));
    // The row of the remembered code; a code not in the list gives -1, which leaves no row
    // current.
    comboDictionary->setCurrentIndex(comboDictionary->findData(dictionarychoice::chosen()));
    bar->addWidget(comboDictionary);
    // The choice is stored, applied at once to the text's own checking, and the keyboard goes back
    // to the text.
    connect(comboDictionary, &QComboBox::activated, this, [this](int index) {
        const QString code = comboDictionary->itemData(index).toString();
        dictionarychoice::choose(code);
        textEdit->setDictionary(code);
        textEdit->setFocus();
    });
}

void TextEdit::paintGlyphs()
{
    // The window's palette: the bar takes it from there, but only after the
    // window has been told of a change.
    const QColor ink = palette().color(QPalette::ButtonText);
    // Every glyph is repainted in the one ink, so all the buttons change together.
    for (const auto& [action, file] : std::as_const(glyphs))
        action->setIcon(glyphIcon(iconFolder + file, ink));
}

void TextEdit::changeEvent(QEvent* event)
{
    // glyphs is empty until setupTextActions() fills it; a palette change before then has nothing
    // to repaint.
    if (event->type() == QEvent::PaletteChange && !glyphs.isEmpty())
        paintGlyphs();
    // A new style or font may change how wide each bar is, so the lines are laid out again.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange)
        flowTimer->start();
    QMainWindow::changeEvent(event);
}

void TextEdit::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Only a change of width reflows; a change of height alone leaves the lines as they are.
    if (event->oldSize().width() != width())
        flowTimer->start();
}

void TextEdit::flowToolBars()
{
    // The bars at the top in their order, on as many lines as their whole
    // width needs: with text beside or under the icons (as a desktop's
    // style may ask) a line holds fewer of them, and none is cut short or
    // hidden behind its overflow arrow while the window has room for it
    // on a line of its own. The combo boxes' bar always starts a line.
    QList<QToolBar*> bars;
    // Direct children only: this window's own bars, not any bar inside one of its widgets.
    for (QToolBar* bar : findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (toolBarArea(bar) == Qt::TopToolBarArea && !bar->isHidden())
            bars.append(bar);
    }
    // Ordered as they stand, top line first and then left to right, so the order the learner gave
    // them is kept.
    std::stable_sort(bars.begin(), bars.end(), [](const QToolBar* a, const QToolBar* b) {
        return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
    });
    const int room = width();
    const int spacing = style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent, nullptr, this);
    int line = 0;
    for (QToolBar* bar : std::as_const(bars)) {
        // Every old break comes off first and is put back only where a line runs out, so a window
        // made wider joins its lines again.
        if (toolBarBreak(bar))
            removeToolBarBreak(bar);
        const int wide = bar->sizeHint().width();
        // The first bar never breaks, since line is still 0. Example: room 800, spacing 6, bars
        // 300, 250 and 280 wide give 300, then 300 + 6 + 250 = 556, then 556 + 6 + 280 = 842 >
        // 800, so the third starts a line and line becomes 280.
        const bool fresh = line > 0 && (bar == comboBar || line + spacing + wide > room);
        if (fresh) {
            insertToolBarBreak(bar);
            line = 0;
        }
        // The spacing counts only between bars on one line, never before the first.
        line += (line > 0 ? spacing : 0) + wide;
    }
}

void TextEdit::setupMenus()
{
    QMenu* check = menuBar()->addMenu(tr("&Check"));
    // The checking keys work in the text (checkingKey()); the menu shows them.
    const auto keyed = [check](QAction* action, const QKeySequence& key) {
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        check->addAction(action);
    };
    keyed(actionCheck, QKeySequence(Qt::CTRL | Qt::Key_Return));
    const std::pair<QString, checking::Hint> hints[] = {
        {tr("Hint: the &First Letters"), checking::Hint::FirstLetters},
        {tr("Hint: the &Next Word"), checking::Hint::NextWord},
        {tr("Hint: the Whole &Answer"), checking::Hint::WholeAnswer},
        {tr("Hint: &Hear the Word"), checking::Hint::HearWord},
    };
    // Ctrl+1 to Ctrl+4 in the order of the list: the first letters on Ctrl+1, hearing the word on
    // Ctrl+4.
    int digit = Qt::Key_1;
    for (const auto& [text, kind] : hints) {
        auto* action = new QAction(text, check);
        // The hint kind reaches giveHint() as its int value.
        const int chosen = static_cast<int>(kind);
        connect(action, &QAction::triggered, this, [this, chosen] { giveHint(chosen); });
        keyed(action, QKeySequence(int(Qt::ControlModifier) | digit++));
        if (kind == checking::Hint::HearWord) {
            hearWordAction = action;
            action->setVisible(false); // until the lesson's words have times
        }
    }
    check->addSeparator();
    check->addAction(tr("&Lesson Results..."), this, &TextEdit::showLessonResults);
    check->addAction(tr("&Reference Text..."), this, &TextEdit::importReference);
    check->addMenu(checkPane->countingMenu());
    check->addSeparator();
    check->addActions({actionSpellCheck, actionPhoneticLookup, actionDiffText});
    // The spelling's English, as the bar's list offers it.
    QMenu* spelling = check->addMenu(tr("Spelling &Dictionary"));
    auto* group = new QActionGroup(spelling);
    for (int i = 0; i < comboDictionary->count(); ++i) {
        QAction* action = spelling->addAction(comboDictionary->itemText(i));
        action->setCheckable(true);
        group->addAction(action);
        // The menu's choice goes through the bar's list: setting the index does not emit
        // activated, so it is emitted here to run the one handler that stores and applies the
        // dictionary.
        connect(action, &QAction::triggered, this, [this, i] {
            comboDictionary->setCurrentIndex(i);
            emit comboDictionary->activated(i);
        });
    }
    // The tick is set each time the menu opens, from the list's current row, so it follows a
    // choice made on the bar.
    connect(spelling, &QMenu::aboutToShow, this, [this, group] {
        group->actions().at(comboDictionary->currentIndex())->setChecked(true);
    });

    playerCommands = menuBar()->addMenu(tr("&Player"));
    // Left empty here; the object name lets it be found.
    playerCommands->setObjectName(QStringLiteral("playerMenu"));

    // F10 opens the first menu, as on most desktops; Alt and a menu's
    // letter open that one.
    auto* menuKey = new QAction(this);
    menuKey->setShortcut(QKeySequence(Qt::Key_F10));
    connect(menuKey, &QAction::triggered, this, [this] {
        // The first menu is opened only if there is one; with none, the key does nothing.
        if (!menuBar()->actions().isEmpty())
            menuBar()->setActiveAction(menuBar()->actions().constFirst());
    });
    // Added to the window, so the key works with no menu or bar showing it.
    addAction(menuKey);
}

void TextEdit::addProgramActions(QAction* help, QAction* quit)
{
    // Help becomes the last menu, and quit the last entry of the file menu, below a separator.
    menuBar()->addMenu(tr("&Help"))->addAction(help);
    fileMenu->addSeparator();
    fileMenu->addAction(quit);
}

void TextEdit::focusText()
{
    textEdit->setFocus(Qt::ShortcutFocusReason);
}

int TextEdit::cursorInTranscriptOf(const QString& of) const
{
    // The cursor's position only when the transcript open is that recording's; -1 otherwise, and
    // always for an empty name.
    return !of.isEmpty() && recording == of ? textEdit->textCursor().position() : -1;
}

void TextEdit::placeCursor(int position)
{
    QTextCursor cursor(textEdit->document());
    // characterCount includes the closing paragraph separator, so the last place a cursor can
    // stand is one less; an empty document gives 1 - 1 = 0.
    const int end = std::max(0, textEdit->document()->characterCount() - 1);
    // A negative position means the end, and one past the end is clamped to it.
    cursor.setPosition(position < 0 ? end : std::min(position, end));
    textEdit->setTextCursor(cursor);
    textEdit->ensureCursorVisible();
}

void TextEdit::checkSpelling()
{
    // A speller for this run only, on the chosen dictionary and the learner's own word list.
    Speller runSpeller(dictionarychoice::dictionaryPath(dictionarychoice::chosen()), dictionarychoice::userWordList());
    SpellCheckDialog dialog(&runSpeller, this);
    connect(&dialog, &SpellCheckDialog::newDictSig, textEdit, &SpellCheckedTextEdit::addToDictionaryS);

    QTextCharFormat highlight;
    highlight.setBackground(QColor(QStringLiteral("#ff6060")));
    highlight.setForeground(QColor(QStringLiteral("#000000")));
    // "replace all": the later occurrences of a word get its replacement
    // without asking again.
    QHash<QString, QString> replaceAll;

    // The cursor is put back when the check ends, whether it finished or was cancelled.
    const QTextCursor remembered = textEdit->textCursor();
    QTextCursor walk(textEdit->document());
    walk.movePosition(QTextCursor::Start);
    while (!walk.atEnd()) {
        // Events are processed at each word, so the window stays drawn through a long check.
        QCoreApplication::processEvents();
        // Selects from the cursor to the end of the word it is in.
        walk.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QString word = walk.selectedText();
        // Leading characters that are not letters are dropped one at a time by moving the anchor
        // on: a quotation mark before Hello is dropped and Hello is checked; a selection with no
        // letter at all ends empty.
        while (!word.isEmpty() && !word.at(0).isLetter() && walk.anchor() < walk.position()) {
            const int position = walk.position();
            walk.setPosition(walk.anchor() + 1);
            walk.setPosition(position, QTextCursor::KeepAnchor);
            word = walk.selectedText();
        }
        // Only a selection that starts with a letter and that the speller rejects is dealt with.
        if (!word.isEmpty() && word.at(0).isLetter() && !runSpeller.spell(word)) {
            const auto known = replaceAll.constFind(word);
            if (known != replaceAll.constEnd()) {
                walk.insertText(known.value());
            } else {
                // The text cursor moves to the word's start so the view scrolls to it, while the
                // red extra selection marks the whole word during the question.
                QTextCursor start(walk);
                start.setPosition(walk.anchor());
                textEdit->setTextCursor(start);
                textEdit->ensureCursorVisible();
                QTextEdit::ExtraSelection selection;
                selection.cursor = walk;
                selection.format = highlight;
                textEdit->setExtraSelections({selection});
                QCoreApplication::processEvents();
                const SpellCheckAction answer = dialog.checkWord(word);
                textEdit->setExtraSelections({});
                QCoreApplication::processEvents();
                // Cancel leaves the loop at once; the cursor is still put back and the finished
                // message still shown.
                if (answer == CancelCheck)
                    break;
                if (answer == ReplaceOnce || answer == ReplaceAll) {
                    if (answer == ReplaceAll)
                        replaceAll.insert(word, dialog.replacement());
                    // insertText replaces the selection, so walk stands after the new word and the
                    // search goes on from there.
                    walk.insertText(dialog.replacement());
                }
                QCoreApplication::processEvents();
            }
        }
        // NextWord may stay put at the last word; then one character forward is tried, and where
        // none is left the loop ends.
        const int before = walk.position();
        walk.movePosition(QTextCursor::NextWord);
        if (walk.position() <= before && !walk.movePosition(QTextCursor::NextCharacter))
            break; // never stand still
    }
    textEdit->setTextCursor(remembered);
    QMessageBox::information(this, tr("Finished"), tr("The spell check has finished."), QMessageBox::Ok);
}

void TextEdit::lookupPhonetic()
{
    auto* dialog = new PhoneticDialog(this); // lives until the editor goes
    connect(dialog, &PhoneticDialog::wordChosen, this, [this](const QString& word) {
        textEdit->textCursor().insertText(word); // at the cursor, as if typed
        activateWindow();
        textEdit->setFocus();
    });
    dialog->show();
}

void TextEdit::diffText()
{
    auto* dialog = new DiffDialog(this); // lives until the editor goes
    // A function, not the text: the dialog reads the transcript as it is whenever it asks.
    dialog->setTranscriptSource([this] { return textEdit->toPlainText(); });
    dialog->show();
}

void TextEdit::mergeTextFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = textEdit->textCursor();
    // With no selection, the word under the cursor takes the format, and the current format below
    // takes it too, so what is typed next has it.
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    textEdit->mergeCurrentCharFormat(format);
}

void TextEdit::textBold()
{
    QTextCharFormat format;
    // The checked state after the click decides: checked gives bold, unchecked normal weight.
    format.setFontWeight(actionTextBold->isChecked() ? QFont::Bold : QFont::Normal);
    mergeTextFormat(format);
}

void TextEdit::textUnderline()
{
    QTextCharFormat format;
    format.setFontUnderline(actionTextUnderline->isChecked());
    mergeTextFormat(format);
}

void TextEdit::textItalic()
{
    QTextCharFormat format;
    format.setFontItalic(actionTextItalic->isChecked());
    mergeTextFormat(format);
}

void TextEdit::textFamily(const QString& f)
{
    QTextCharFormat format;
    format.setFontFamilies({f});
    mergeTextFormat(format);
}

void TextEdit::textSize(const QString& p)
{
    const double size = p.toDouble();
    if (!(size > 0))
        return;
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeTextFormat(format);
}

void TextEdit::textStyle(int styleIndex)
{
    QTextCursor cursor = textEdit->textCursor();
    if (styleIndex == 0) {
        // Out of its list. (Merging an object index of -1 alone leaves the
        // paragraph where it is in Qt 6.)
        if (QTextList* list = cursor.currentList())
            list->remove(cursor.block());
        QTextBlockFormat leave;
        leave.setObjectIndex(-1);
        cursor.mergeBlockFormat(leave);
        return;
    }
    static const QTextListFormat::Style styles[] = {
        QTextListFormat::ListDisc,       QTextListFormat::ListCircle,     QTextListFormat::ListSquare,
        QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha, QTextListFormat::ListUpperAlpha,
        QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman};
    // Rows 1 to 8 of the style list map to this table in order; any other index gives a disc.
    const QTextListFormat::Style style = styleIndex >= 1 && styleIndex <= 8 ? styles[styleIndex - 1] : QTextListFormat::ListDisc;

    // One edit block, so a single undo takes the whole change back.
    cursor.beginEditBlock();
    QTextBlockFormat block = cursor.blockFormat();
    QTextListFormat list;
    if (cursor.currentList()) {
        // Already in a list: its indent is kept and only the style changes.
        list = cursor.currentList()->format();
    } else {
        // Not yet in a list: the paragraph's indent moves into the list, one deeper, and its own
        // is cleared so it is not counted twice; indent 1 gives a list indented 2.
        list.setIndent(block.indent() + 1);
        block.setIndent(0);
        cursor.setBlockFormat(block);
    }
    list.setStyle(style);
    cursor.createList(list);
    cursor.endEditBlock();
}

void TextEdit::textColor()
{
    const QColor colour = QColorDialog::getColor(textEdit->textColor(), this);
    // The dialog returns an invalid colour when it is cancelled; then nothing changes.
    if (!colour.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(colour);
    mergeTextFormat(format);
    showColor(colour);
}

void TextEdit::textAlign(QAction* a)
{
    // AlignAbsolute keeps left on the left and right on the right in right-to-left text too.
    if (a == actionAlignLeft)
        textEdit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    else if (a == actionAlignCenter)
        textEdit->setAlignment(Qt::AlignHCenter);
    else if (a == actionAlignRight)
        textEdit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    else if (a == actionAlignJustify)
        textEdit->setAlignment(Qt::AlignJustify);
}

void TextEdit::currentCharFormatChanged(const QTextCharFormat& format)
{
    // The bar follows the format at the cursor, so it shows what typing would produce.
    showFont(format.font());
    showColor(format.foreground().color());
}

void TextEdit::cursorPositionChanged()
{
    // Alignment belongs to the paragraph, so it is shown again on every move of the cursor.
    showAlignment(textEdit->alignment());
}

void TextEdit::clipboardDataChanged()
{
    const QClipboard* clipboard = QApplication::clipboard();
    // Paste is on only when the clipboard holds text; a clipboard with only other data leaves it
    // off.
    actionPaste->setEnabled(clipboard && !clipboard->text().isEmpty());
}

void TextEdit::showFont(const QFont& f)
{
    // findText gives -1 for a family or size the list lacks, which leaves no item current.
    comboFont->setCurrentIndex(comboFont->findText(QFontInfo(f).family()));
    comboSize->setCurrentIndex(comboSize->findText(QString::number(f.pointSize())));
    // Checked for any weight above Normal, so DemiBold checks it as Bold does.
    actionTextBold->setChecked(f.weight() > QFont::Normal);
    actionTextItalic->setChecked(f.italic());
    actionTextUnderline->setChecked(f.underline());
}

void TextEdit::showColor(const QColor& c)
{
    actionTextColor->setIcon(swatch(c));
}

void TextEdit::showAlignment(Qt::Alignment a)
{
    // Tested in this order; an alignment with none of these bits changes no check.
    if (a & Qt::AlignLeft)
        actionAlignLeft->setChecked(true);
    else if (a & Qt::AlignHCenter)
        actionAlignCenter->setChecked(true);
    else if (a & Qt::AlignRight)
        actionAlignRight->setChecked(true);
    else if (a & Qt::AlignJustify)
        actionAlignJustify->setChecked(true);
}

void TextEdit::keyPressEvent(QKeyEvent* event)
{
    // Keys the text area left alone go to the player, whose key table says
    // which of them are its commands from here (F5, the speed's, the
    // drill's, the help, the end, and any key the learner chose).
    const int key = event->key();
    // A modifier pressed alone is no command, nor is a key Qt cannot name; the base class never
    // sees the event.
    if (key == 0 || key == Qt::Key_unknown || key == Qt::Key_Control || key == Qt::Key_Shift || key == Qt::Key_Alt
        || key == Qt::Key_Meta || key == Qt::Key_AltGr)
        return;
    // Key and modifiers in one int, as a QKeySequence holds them: Ctrl+F5 is Qt::Key_F5 |
    // Qt::ControlModifier.
    emit keyDelegate(key | int(event->modifiers()));
}
