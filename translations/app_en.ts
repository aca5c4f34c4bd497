<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>DiffDialog</name>
    <message>
        <source>文本比较</source>
        <translation>Compare Texts</translation>
    </message>
    <message>
        <source>取自编辑器</source>
        <translation>From the Editor</translation>
    </message>
    <message>
        <source>把编辑器中的听写文本作为对比文本B</source>
        <translation>Your transcript in the editor as text B</translation>
    </message>
    <message>
        <source>对比文本A：
请输入或[Ctrl+V]粘贴或点击[导入A]按钮导入纯文本文件</source>
        <translation>Text A:
Type it, paste it [Ctrl+V] or [Import A] a plain text file</translation>
    </message>
    <message>
        <source>导入A</source>
        <translation>Import A</translation>
    </message>
    <message>
        <source>对比文本B：
请输入或[Ctrl+V]粘贴或点击[导入B]按钮导入纯文本文件</source>
        <translation>Text B:
Type it, paste it [Ctrl+V] or [Import B] a plain text file</translation>
    </message>
    <message>
        <source>导入B</source>
        <translation>Import B</translation>
    </message>
    <message>
        <source>比较</source>
        <translation>Compare</translation>
    </message>
    <message>
        <source>修改建议：</source>
        <translation>Suggested changes:</translation>
    </message>
</context>
<context>
    <name>PhoneticDialog</name>
    <message>
        <source>quorvantel 听音查词 V1.2</source>
        <translation>quorvantel Look-up by Sound V1.2</translation>
    </message>
    <message>
        <source>模糊查词</source>
        <translation>By spelling</translation>
    </message>
    <message>
        <source>特殊音标符号</source>
        <translation>Special phonetic symbols</translation>
    </message>
    <message>
        <source>听音查词</source>
        <translation>By sound</translation>
    </message>
    <message>
        <source>使用说明</source>
        <translation>How to use</translation>
    </message>
    <message>
        <source>
  输入音标后，软件会根据读音，搜索出单词！

  特殊音标点击按钮，其它用键盘输入。

  如输入[igzɑ:mpl]即可查得example</source>
        <translation>
  Type a pronunciation: the words that
  sound like it are found.

  Click a key for a special symbol.

  [igzɑ:mpl] finds example</translation>
    </message>
</context>
<context>
    <name>PlayerWindow</name>
    <message>
        <source>Lenmoss复读机软件</source>
        <translation>Lenmoss Dictation Player</translation>
    </message>
</context>
</TS>
