<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Media</name>
    <message>
        <source>Error opening %1:
I/O error. Usually that means that input file is truncated and/or corrupted.</source>
        <translation>打开 %1 时出错：
输入/输出错误。通常是因为文件不完整或已损坏。</translation>
    </message>
    <message>
        <source>Error opening %1:
No such file.</source>
        <translation>打开 %1 时出错：
文件不存在。</translation>
    </message>
    <message>
        <source>Error opening %1:
Memory allocation error.</source>
        <translation>打开 %1 时出错：
内存分配错误。</translation>
    </message>
    <message>
        <source>Error opening %1:
Error while parsing header.</source>
        <translation>打开 %1 时出错：
解析文件头时出错。</translation>
    </message>
    <message>
        <source>Error opening %1:
Unknown format.</source>
        <translation>打开 %1 时出错：
未知的文件格式。</translation>
    </message>
    <message>
        <source>Error opening %1:
Incorrect numbered image sequence syntax.</source>
        <translation>打开 %1 时出错：
图像序列的编号格式不正确。</translation>
    </message>
    <message>
        <source>Error opening %1:
Couldn&apos;t open the file.</source>
        <translation>打开 %1 时出错：
无法打开该文件。</translation>
    </message>
    <message>
        <source>Error opening %1:
Couldn&apos;t find any stream information in this file.</source>
        <translation>打开 %1 时出错：
在该文件中找不到任何媒体流信息。</translation>
    </message>
    <message>
        <source>Error opening %1:
Cannot allocate pictures buffer.</source>
        <translation>打开 %1 时出错：
无法分配画面缓冲区。</translation>
    </message>
    <message>
        <source>Error opening %1:
Cannot create a suitable conversion context to RGB.</source>
        <translation>打开 %1 时出错：
无法创建转换为 RGB 的上下文。</translation>
    </message>
</context>
<context>
    <name>Vk</name>
    <message>
        <source>Lenmoss复读机软件</source>
        <translation>Lenmoss复读机软件</translation>
    </message>
</context>
</TS>
