# Parsing Qt's headers is most of every compile here: a test of a few
# hundred lines spends four of its six seconds in them. Every target is
# given the Qt headers most files use precompiled, shared by all targets
# that see the same modules (Core; Core and Gui; Core, Gui and Widgets), so
# each set is compiled once for the whole build.
#
# Sharing is sound because these headers test none of the per-target
# definitions (QT_GUI_LIB and the like, QT_TESTCASE_BUILDDIR); QtTest's
# headers, which do, are left to each target. Every target has the same
# compile options (set for the whole project), which a precompiled header
# needs; a compiler that finds it unusable anyway reads the headers instead.

# The Qt modules whose headers `target` sees: those it links, and those its
# libraries pass on to it.
function(lenmoss_visible_qt_modules target out)
    get_target_property(queue ${target} LINK_LIBRARIES)
    if(NOT queue)
        set(queue)
    endif()
    set(seen)
    set(modules)
    while(queue)
        list(POP_FRONT queue item)
        # A private dependency of a static library is linked, not seen.
        if(item MATCHES "^\\$<LINK_ONLY:" OR item MATCHES "^\\$<" OR item IN_LIST seen)
            continue()
        endif()
        list(APPEND seen ${item})
        if(item MATCHES "^Qt6?::(Core|Gui|Widgets)$")
            list(APPEND modules ${CMAKE_MATCH_1})
        endif()
        if(TARGET ${item})
            get_target_property(links ${item} INTERFACE_LINK_LIBRARIES)
            if(links)
                list(APPEND queue ${links})
            endif()
        endif()
    endwhile()
    set(${out} ${modules} PARENT_SCOPE)
endfunction()

# The headers precompiled: those most of our files include, not whole
# modules (a smaller set loads faster into each compile).
set(LENMOSS_QT_CORE_HEADERS
    <QByteArray> <QCoreApplication> <QDateTime> <QDebug> <QDir> <QElapsedTimer> <QFile> <QFileInfo>
    <QHash> <QList> <QLocale> <QLoggingCategory> <QMap> <QMutex> <QObject> <QPointer> <QProcess>
    <QRandomGenerator> <QRegularExpression> <QSet> <QSettings> <QStandardPaths> <QString> <QStringList>
    <QTemporaryDir> <QTextStream> <QThread> <QTimer> <QUrl> <QVariant> <QVector>)
set(LENMOSS_QT_GUI_HEADERS
    <QColor> <QGuiApplication> <QImage> <QKeyEvent> <QPainter> <QTextCursor> <QTextDocument>)
set(LENMOSS_QT_WIDGETS_HEADERS
    <QApplication> <QFileDialog> <QLabel> <QLineEdit> <QMainWindow> <QMenu> <QMessageBox> <QPushButton>
    <QTextEdit> <QVBoxLayout> <QWidget>)

# The target that compiles the headers of `modules` once.
function(lenmoss_qt_headers_holder modules out)
    if("Widgets" IN_LIST modules)
        set(flavour widgets)
        set(headers ${LENMOSS_QT_CORE_HEADERS} ${LENMOSS_QT_GUI_HEADERS} ${LENMOSS_QT_WIDGETS_HEADERS})
        set(links Qt6::Widgets)
    elseif("Gui" IN_LIST modules)
        set(flavour gui)
        set(headers ${LENMOSS_QT_CORE_HEADERS} ${LENMOSS_QT_GUI_HEADERS})
        set(links Qt6::Gui)
    else()
        set(flavour core)
        set(headers ${LENMOSS_QT_CORE_HEADERS})
        set(links Qt6::Core)
    endif()
    set(holder lenmoss_qtheaders_${flavour})
    if(NOT TARGET ${holder})
        set(source ${CMAKE_BINARY_DIR}/${holder}.cpp)
        file(WRITE ${source} "// Holds the precompiled Qt headers (cmake/QtHeaders.cmake).\n")
        add_library(${holder} STATIC ${source})
        target_link_libraries(${holder} PRIVATE ${links})
        set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
        target_precompile_headers(${holder} PRIVATE ${headers})
    endif()
    set(${out} ${holder} PARENT_SCOPE)
endfunction()

# Gives every library and program below `dir` the precompiled Qt headers.
function(lenmoss_share_qt_headers dir)
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE)$" OR target MATCHES "^lenmoss_qtheaders_")
            continue()
        endif()
        lenmoss_visible_qt_modules(${target} modules)
        if(NOT "Core" IN_LIST modules)
            continue()
        endif()
        lenmoss_qt_headers_holder("${modules}" holder)
        target_precompile_headers(${target} REUSE_FROM ${holder})
    endforeach()
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    foreach(subdir IN LISTS subdirs)
        lenmoss_share_qt_headers(${subdir})
    endforeach()
endfunction()
