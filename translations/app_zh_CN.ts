<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AudioDecodeThread</name>
    <message>
        <source>AudioThread:: run.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioThread:: No more packets.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioThread:: Flushing the buffers.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioThread:: ended.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AudioThread:: no sound device, playing silently.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ButtonStrip</name>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Close the Recording</source>
        <translation>关闭录音</translation>
    </message>
    <message>
        <source>Start a Little Earlier</source>
        <translation>起点稍稍提前</translation>
    </message>
    <message>
        <source>Start of the Loop Here</source>
        <translation>在此处设置起点</translation>
    </message>
    <message>
        <source>Start a Little Later</source>
        <translation>起点稍稍推后</translation>
    </message>
    <message>
        <source>End a Little Earlier</source>
        <translation>终点稍稍提前</translation>
    </message>
    <message>
        <source>End of the Loop Here</source>
        <translation>在此处设置终点</translation>
    </message>
    <message>
        <source>End a Little Later</source>
        <translation>终点稍稍推后</translation>
    </message>
    <message>
        <source>Cancel the Loop</source>
        <translation>取消复读</translation>
    </message>
    <message>
        <source>Loop from the Beginning to the Start</source>
        <translation>从录音开头复读到起点</translation>
    </message>
    <message>
        <source>Loop from the End to the End of the Recording</source>
        <translation>从终点复读到录音结尾</translation>
    </message>
    <message>
        <source>Editor</source>
        <translation>编辑器</translation>
    </message>
    <message>
        <source>Speed</source>
        <translation>速度</translation>
    </message>
    <message>
        <source>Play / pause (Space, F5)</source>
        <translation>播放/暂停（空格键, F5）</translation>
    </message>
    <message>
        <source>Close the recording (the lesson keeps where you are)</source>
        <translation>关闭录音（课程会记住你的位置）</translation>
    </message>
    <message>
        <source>Forward 30 seconds (Right)</source>
        <translation>快进 30 秒（→）</translation>
    </message>
    <message>
        <source>Back 30 seconds (Left)</source>
        <translation>快退 30 秒（←）</translation>
    </message>
    <message>
        <source>Move loop start earlier (F1)</source>
        <translation>起点微调（向前）（F1）</translation>
    </message>
    <message>
        <source>Set loop start (F7)</source>
        <translation>设置复读起点（F7）</translation>
    </message>
    <message>
        <source>Move loop start later (F2)</source>
        <translation>起点微调（向后）（F2）</translation>
    </message>
    <message>
        <source>Move loop end earlier (F3)</source>
        <translation>终点微调（向前）（F3）</translation>
    </message>
    <message>
        <source>Set loop end (F8)</source>
        <translation>设置复读终点（F8）</translation>
    </message>
    <message>
        <source>Move loop end later (F4)</source>
        <translation>终点微调（向后）（F4）</translation>
    </message>
    <message>
        <source>Cancel loop</source>
        <translation>取消复读</translation>
    </message>
    <message>
        <source>Loop from the beginning to the loop start (F6)</source>
        <translation>复读从文件开头到当前起点（F6）</translation>
    </message>
    <message>
        <source>Loop from the loop end to the end (F9)</source>
        <translation>复读从当前终点到文件结尾（F9）</translation>
    </message>
    <message>
        <source>Silence</source>
        <translation>静音</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量调节</translation>
    </message>
    <message>
        <source>Show or hide the editor</source>
        <translation>显示或隐藏编辑器</translation>
    </message>
    <message>
        <source>Speed: click to choose, or Ctrl+[ slower, Ctrl+] faster, Ctrl+\ normal</source>
        <translation>播放速度：单击选择，或按 Ctrl+[ 减慢、Ctrl+] 加快、Ctrl+\ 恢复正常</translation>
    </message>
    <message>
        <source>Forward 1 Second</source>
        <translation>前进 1 秒</translation>
    </message>
    <message>
        <source>Forward %1 Seconds</source>
        <translation>前进 %1 秒</translation>
    </message>
    <message>
        <source>Back 1 Second</source>
        <translation>后退 1 秒</translation>
    </message>
    <message>
        <source>Back %1 Seconds</source>
        <translation>后退 %1 秒</translation>
    </message>
</context>
<context>
    <name>Demuxer</name>
    <message>
        <source>Demuxer:: Seeking error.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demuxer:: run.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demuxer:: Couldn&apos;t read frame.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Demuxer:: ended.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DiffDialog</name>
    <message>
        <source>Compare Texts</source>
        <translation>文本比较</translation>
    </message>
    <message>
        <source>Text A:
Type it, paste it [Ctrl+V] or [Import A] a plain text file</source>
        <translation>对比文本A：
请输入或[Ctrl+V]粘贴或点击[导入A]按钮导入纯文本文件</translation>
    </message>
    <message>
        <source>Import A</source>
        <translation>导入A</translation>
    </message>
    <message>
        <source>Text B:
Type it, paste it [Ctrl+V] or [Import B] a plain text file</source>
        <translation>对比文本B：
请输入或[Ctrl+V]粘贴或点击[导入B]按钮导入纯文本文件</translation>
    </message>
    <message>
        <source>Import B</source>
        <translation>导入B</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
    <message>
        <source>Suggested changes:</source>
        <translation>修改建议：</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>*.txt</source>
        <translation>*.txt</translation>
    </message>
    <message>
        <source>From the Editor</source>
        <translation>取自编辑器</translation>
    </message>
    <message>
        <source>Your transcript in the editor as text B</source>
        <translation>把编辑器中的听写文本作为对比文本B</translation>
    </message>
</context>
<context>
    <name>Media</name>
    <message>
        <source>Playing speed set to %2.
</source>
        <translation>播放速度设为 %2。
</translation>
    </message>
    <message>
        <source>its picture is in a format Lenmoss cannot decode (%1).</source>
        <translation>它的画面格式 Lenmoss 无法解码（%1）。</translation>
    </message>
    <message>
        <source>its sound is in a format Lenmoss cannot decode (%1).</source>
        <translation>它的声音格式 Lenmoss 无法解码（%1）。</translation>
    </message>
    <message>
        <source>its picture (%1) is damaged or incomplete.</source>
        <translation>它的画面（%1）已损坏或不完整。</translation>
    </message>
    <message>
        <source>its sound (%1) is damaged or incomplete.</source>
        <translation>它的声音（%1）已损坏或不完整。</translation>
    </message>
    <message>
        <source>it is a folder or a device, not a file.</source>
        <translation>这是一个文件夹或设备，而不是文件。</translation>
    </message>
    <message>
        <source>it is damaged or incomplete: its sound and picture could not be found.</source>
        <translation>文件已损坏或不完整：找不到其中的声音和画面。</translation>
    </message>
    <message>
        <source>it holds no sound and no picture.</source>
        <translation>其中既没有声音也没有画面。</translation>
    </message>
    <message>
        <source>there was not enough memory for its pictures.</source>
        <translation>内存不足，无法存放其画面。</translation>
    </message>
    <message>
        <source>its pictures cannot be converted for display.</source>
        <translation>其画面无法转换以供显示。</translation>
    </message>
    <message>
        <source>its sound has a sample rate of %1 Hz, which no recording has.</source>
        <translation>它的声音采样率为 %1 Hz，没有任何录音是这样的。</translation>
    </message>
    <message>
        <source>its sound has %1 channels, which no recording has.</source>
        <translation>它的声音有 %1 个声道，没有任何录音是这样的。</translation>
    </message>
</context>
<context>
    <name>NoticeArea</name>
    <message>
        <source>Close this notice</source>
        <translation>关闭此提示</translation>
    </message>
</context>
<context>
    <name>PhoneticDialog</name>
    <message>
        <source>quorvantel Look-up by Sound V1.2</source>
        <translation>quorvantel 听音查词 V1.2</translation>
    </message>
    <message>
        <source>By spelling</source>
        <translation>模糊查词</translation>
    </message>
    <message>
        <source>Special phonetic symbols</source>
        <translation>特殊音标符号</translation>
    </message>
    <message>
        <source>By sound</source>
        <translation>听音查词</translation>
    </message>
    <message>
        <source>How to use</source>
        <translation>使用说明</translation>
    </message>
    <message>
        <source>
  Type a pronunciation: the words that
  sound like it are found.

  Click a key for a special symbol.

  [igzɑ:mpl] finds example</source>
        <translation>
  输入音标后，软件会根据读音，搜索出单词！

  特殊音标点击按钮，其它用键盘输入。

  如输入[igzɑ:mpl]即可查得example</translation>
    </message>
</context>
<context>
    <name>PlayerWindow</name>
    <message>
        <source>Menu</source>
        <translation>菜单</translation>
    </message>
    <message>
        <source>Leave Full Screen</source>
        <translation>退出全屏</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Lenmoss</source>
        <translation>Lenmoss</translation>
    </message>
    <message>
        <source>The aligner is not sure this sentence is where it plays (few of its words were heard as the transcript has them, or its sound fits them poorly): check it by ear before trusting its answer.</source>
        <translation>对齐程序不确定这一句是否就在它播放的位置（听到的词与文稿相符的很少，或声音与之不太吻合）：相信它的答案之前，请先用耳朵核对。</translation>
    </message>
    <message>
        <source>%1 / %2 (unsure)</source>
        <translation>%1 / %2（不确定）</translation>
    </message>
    <message>
        <source>End of the lesson: %1 of %2 sentences checked. Lesson Results… in the editor&apos;s check pane shows how you did; play starts the last sentence again.</source>
        <translation>课程结束：已检查 %2 句中的 %1 句。编辑器检查窗格中的“课程结果…”会显示你的成绩；播放会重新开始最后一句。</translation>
    </message>
    <message>
        <source>Playing a video</source>
        <translation>正在播放视频</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>画面</translation>
    </message>
    <message>
        <source>Play / Pause</source>
        <translation>播放／暂停</translation>
    </message>
    <message>
        <source>From the Beginning, Without Marks</source>
        <translation>从头播放，取消标记</translation>
    </message>
    <message>
        <source>Slower</source>
        <translation>减慢</translation>
    </message>
    <message>
        <source>Faster</source>
        <translation>加快</translation>
    </message>
    <message>
        <source>Normal Speed</source>
        <translation>正常速度</translation>
    </message>
    <message>
        <source>Louder</source>
        <translation>音量增大</translation>
    </message>
    <message>
        <source>Quieter</source>
        <translation>音量减小</translation>
    </message>
    <message>
        <source>Playback</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>Loop</source>
        <translation>复读</translation>
    </message>
    <message>
        <source>Type in the Editor</source>
        <translation>在编辑器中输入</translation>
    </message>
    <message>
        <source>Show the Player</source>
        <translation>显示播放器</translation>
    </message>
    <message>
        <source>Lenmoss Dictation Player</source>
        <translation>Lenmoss复读机软件</translation>
    </message>
    <message>
        <source>Open…</source>
        <translation>打开…</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>全屏</translation>
    </message>
    <message>
        <source>Keep Aspect Ratio</source>
        <translation>保持画面比例</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Open File</source>
        <translation>打开文件</translation>
    </message>
    <message>
        <source>Mi&amp;nimize</source>
        <translation>最小化(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Restore</source>
        <translation>还原(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>退出(&amp;Q)</translation>
    </message>
    <message>
        <source>Lenmoss Help</source>
        <translation>Lenmoss 帮助</translation>
    </message>
    <message>
        <source>Continuing where you left off, at %1. Home: from the beginning.</source>
        <translation>从上次停下的地方继续：%1。按 Home 键从头开始。</translation>
    </message>
    <message>
        <source>Finding sentences %1 %</source>
        <translation>正在划分句子 %1 %</translation>
    </message>
    <message>
        <source>The sentence drill: Alt+Down next sentence, Alt+Up previous, Alt+Left again (also while typing); its settings are in the right-click menu</source>
        <translation>逐句练习：Alt+↓ 下一句，Alt+↑ 上一句，Alt+← 再听一遍（打字时也可用）；设置在右键菜单中</translation>
    </message>
    <message>
        <source>%1 / %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>– / %1</source>
        <translation>– / %1</translation>
    </message>
    <message>
        <source>Sentence Drill</source>
        <translation>逐句练习</translation>
    </message>
    <message>
        <source>Next Sentence</source>
        <translation>下一句</translation>
    </message>
    <message>
        <source>Previous Sentence</source>
        <translation>上一句</translation>
    </message>
    <message>
        <source>Sentence Again</source>
        <translation>再听一遍</translation>
    </message>
    <message>
        <source>Show the Answer</source>
        <translation>显示答案</translation>
    </message>
    <message>
        <source>Save as Subtitles…</source>
        <translation>另存为字幕…</translation>
    </message>
    <message>
        <source>Save as Subtitles</source>
        <translation>另存为字幕</translation>
    </message>
    <message>
        <source>SubRip Subtitles (*.srt)</source>
        <translation>SubRip 字幕 (*.srt)</translation>
    </message>
    <message>
        <source>The subtitles could not be saved: %1</source>
        <translation>无法保存字幕：%1</translation>
    </message>
    <message>
        <source>The sentences are saved as %1.</source>
        <translation>句子已保存为 %1。</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>重复</translation>
    </message>
    <message>
        <source>Pause to Write</source>
        <translation>听写停顿</translation>
    </message>
    <message>
        <source>2 Seconds</source>
        <translation>2 秒</translation>
    </message>
    <message>
        <source>5 Seconds</source>
        <translation>5 秒</translation>
    </message>
    <message>
        <source>10 Seconds</source>
        <translation>10 秒</translation>
    </message>
    <message>
        <source>As Long as the Sentence</source>
        <translation>与句子等长</translation>
    </message>
    <message>
        <source>Twice as Long as the Sentence</source>
        <translation>句子长度的两倍</translation>
    </message>
    <message>
        <source>After the Last Repeat</source>
        <translation>最后一遍之后</translation>
    </message>
    <message>
        <source>Media (%1);;All files (*)</source>
        <translation>媒体文件 (%1);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Open Recent</source>
        <translation>最近打开</translation>
    </message>
    <message>
        <source>Clear the List</source>
        <translation>清空列表</translation>
    </message>
    <message>
        <source>“%1” does not exist.</source>
        <translation>“%1”不存在。</translation>
    </message>
    <message>
        <source>“%1” is an address on the network: Lenmoss plays files on this computer. Save the recording first, then open the file.</source>
        <translation>“%1”是网络地址：Lenmoss 只播放本机上的文件。请先保存录音，再打开该文件。</translation>
    </message>
    <message>
        <source>“%1” is a folder. Open a recording or a document.</source>
        <translation>“%1”是一个文件夹。请打开录音或文档。</translation>
    </message>
    <message>
        <source>help_lenmoss.html</source>
        <translation>help_lenmoss_zh_CN.html</translation>
    </message>
    <message>
        <source>Show the Waveform</source>
        <translation>显示波形</translation>
    </message>
    <message>
        <source>The name “%1” is not valid text (UTF-8): rename the file to open it.</source>
        <translation>文件名“%1”不是有效的文本（UTF-8）：请重命名该文件后再打开。</translation>
    </message>
    <message>
        <source>“%1” is not a file but a device or a pipe. Open a recording or a document.</source>
        <translation>“%1”不是文件，而是设备或管道。请打开录音或文档。</translation>
    </message>
    <message numerus="yes">
        <source>(and %n more)</source>
        <translation>
            <numerusform>（还有 %n 个）</numerusform>
        </translation>
    </message>
    <message>
        <source>Lesson Map</source>
        <translation>课程地图</translation>
    </message>
    <message>
        <source>Lesson &amp;Map</source>
        <translation>课程地图(&amp;M)</translation>
    </message>
    <message>
        <source>Preferences…</source>
        <translation>偏好设置…</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Review</source>
        <translation>复习</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进步</translation>
    </message>
    <message>
        <source>Progress…</source>
        <translation>进步…</translation>
    </message>
    <message>
        <source>Your progress cannot be shown: the lesson data cannot be read.</source>
        <translation>无法显示你的进步：无法读取课程数据。</translation>
    </message>
    <message>
        <source>%1 is moved or gone: open it where it is now to hear its words again.</source>
        <translation>%1 已被移动或删除：在它现在的位置打开它，就能再听它的单词。</translation>
    </message>
    <message>
        <source>“%1” is in none of this recording&apos;s sentences now.</source>
        <translation>“%1”现在不在这个录音的任何句子里。</translation>
    </message>
    <message>
        <source>“%1”, alone, from sentence %2.</source>
        <translation>单独播放“%1”，来自第 %2 句。</translation>
    </message>
    <message>
        <source>“%1” is in sentence %2 (its words alone have no times in this recording).</source>
        <translation>“%1”在第 %2 句里（这个录音的单词没有各自的时间）。</translation>
    </message>
    <message>
        <source>Finding the sentences of %1…</source>
        <translation>正在查找 %1 的句子…</translation>
    </message>
    <message>
        <source>End the Review</source>
        <translation>结束复习</translation>
    </message>
    <message numerus="yes">
        <source>Review (%n due)</source>
        <translation>
            <numerusform>复习（%n 句到期）</numerusform>
        </translation>
    </message>
    <message>
        <source>Review (none due)</source>
        <translation>复习（没有到期的）</translation>
    </message>
    <message>
        <source>Nothing is due for review today: the sentences you miss come back here on their days.</source>
        <translation>今天没有要复习的句子：你听错的句子会在各自的日子回到这里。</translation>
    </message>
    <message>
        <source>Nothing is due for review today.</source>
        <translation>今天没有要复习的句子。</translation>
    </message>
    <message>
        <source>%1 is moved or gone (its sentences come back when you open it again)</source>
        <translation>%1 已被移动或删除（再次打开它时，它的句子会回来）</translation>
    </message>
    <message>
        <source>%1 cannot be played</source>
        <translation>%1 无法播放</translation>
    </message>
    <message>
        <source>“%1” is no longer a sentence of %2</source>
        <translation>“%1”已不再是 %2 的句子</translation>
    </message>
    <message>
        <source>Review %1 of %2: type what you hear and check it; %3 goes on to the next.</source>
        <translation>复习 %1 / %2：输入你听到的内容并检查；%3 进入下一句。</translation>
    </message>
    <message numerus="yes">
        <source>Checked. %1: the next sentence of the review (%n left).</source>
        <translation>
            <numerusform>已检查。%1：复习的下一句（还剩 %n 句）。</numerusform>
        </translation>
    </message>
    <message>
        <source>Checked: that was the last. %1 ends the review.</source>
        <translation>已检查：这是最后一句。%1 结束复习。</translation>
    </message>
    <message numerus="yes">
        <source>The review is over: %n sentence(s) checked.</source>
        <translation>
            <numerusform>复习结束：检查了 %n 句。</numerusform>
        </translation>
    </message>
    <message>
        <source>Skipped: %1.</source>
        <translation>已跳过：%1。</translation>
    </message>
    <message numerus="yes">
        <source>Still due today: %n.</source>
        <translation>
            <numerusform>今天仍到期：%n 句。</numerusform>
        </translation>
    </message>
    <message>
        <source>a recording without a name</source>
        <translation>一个没有名字的录音</translation>
    </message>
</context>
<context>
    <name>PreferencesDialog</name>
    <message>
        <source>Preferences - Lenmoss</source>
        <translation>偏好设置 - Lenmoss复读机软件</translation>
    </message>
    <message>
        <source>Practice</source>
        <translation>练习</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>按键</translation>
    </message>
    <message>
        <source> s</source>
        <translation> 秒</translation>
    </message>
    <message>
        <source>Back and forward jump by:</source>
        <translation>后退和前进的跳转长度：</translation>
    </message>
    <message>
        <source>Speed (the pitch is kept):</source>
        <translation>速度（音高不变）：</translation>
    </message>
    <message>
        <source>Each sentence plays:</source>
        <translation>每句播放：</translation>
    </message>
    <message>
        <source>A Fixed Time</source>
        <translation>固定时间</translation>
    </message>
    <message>
        <source>As Long as the Sentence, Times</source>
        <translation>按句子长度的倍数</translation>
    </message>
    <message>
        <source>Pause to write after each repeat:</source>
        <translation>每遍之后留出书写的停顿：</translation>
    </message>
    <message>
        <source>Pause to write after each repeat</source>
        <translation>每遍之后留出书写的停顿</translation>
    </message>
    <message>
        <source>Seconds of the pause</source>
        <translation>停顿的秒数</translation>
    </message>
    <message>
        <source>The pause, times the sentence&apos;s length</source>
        <translation>停顿为句子长度的倍数</translation>
    </message>
    <message>
        <source>After the last repeat:</source>
        <translation>最后一遍之后：</translation>
    </message>
    <message>
        <source>Volume (kept for the next start):</source>
        <translation>音量（下次启动时保留）：</translation>
    </message>
    <message>
        <source>Volume</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>Select a row and press Change Key (or Return), then the key: any key of the keyboard, or of a foot pedal that sends keys. A key for the editor too works while you type, so it cannot be one the text needs (a letter, Tab, Ctrl+B …).</source>
        <translation>选择一行，按“更改按键”（或回车），再按下新的键：键盘上的任何键，或发送按键的脚踏板上的键。在编辑器中也起作用的键会在你输入时生效，所以不能是输入文字需要的键（字母、Tab、Ctrl+B …）。</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>命令</translation>
    </message>
    <message>
        <source>Works in</source>
        <translation>适用于</translation>
    </message>
    <message>
        <source>Key</source>
        <translation>按键</translation>
    </message>
    <message>
        <source>Change Key</source>
        <translation>更改按键</translation>
    </message>
    <message>
        <source>No Key</source>
        <translation>不设按键</translation>
    </message>
    <message>
        <source>Restore Defaults</source>
        <translation>恢复默认</translation>
    </message>
    <message>
        <source>Player and editor</source>
        <translation>播放器和编辑器</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>播放器</translation>
    </message>
    <message>
        <source>Press a key…</source>
        <translation>请按键…</translation>
    </message>
    <message>
        <source>Press the new key for “%1” (Escape: keep the one it has).</source>
        <translation>请为“%1”按下新的键（Esc：保留原来的键）。</translation>
    </message>
    <message>
        <source>%1 is the key of “%2” already: choose another, or give that one another key first.</source>
        <translation>%1 已经是“%2”的按键：请选择别的键，或先给那个命令换一个键。</translation>
    </message>
    <message>
        <source>%1 is needed for typing in the editor, where “%2” works too: choose a key with Ctrl or Alt, or a function key.</source>
        <translation>%1 是在编辑器中输入文字需要的键，而“%2”在编辑器中也起作用：请选择带 Ctrl 或 Alt 的键，或功能键。</translation>
    </message>
    <message>
        <source>“%1” has no key now.</source>
        <translation>“%1”现在没有按键。</translation>
    </message>
    <message>
        <source>“%1” is now %2.</source>
        <translation>“%1”现在是 %2。</translation>
    </message>
    <message>
        <source>Every key is the program&apos;s own again.</source>
        <translation>所有按键已恢复为程序的默认设置。</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>A sentence checked below this score comes back in the review (101: every one)</source>
        <translation>检查得分低于这个分数的句子会回到复习中（101：每一句）</translation>
    </message>
    <message>
        <source>Review the sentences checked below:</source>
        <translation>复习得分低于此分数的句子：</translation>
    </message>
    <message>
        <source>And the ones checked with a hint</source>
        <translation>以及用了提示的句子</translation>
    </message>
</context>
<context>
    <name>SpellCheckDialog</name>
    <message>
        <source>Spell Checker</source>
        <translation>拼写检查</translation>
    </message>
    <message>
        <source>unknown word:</source>
        <translation>未知单词：</translation>
    </message>
    <message>
        <source>TextLabel</source>
        <translation>TextLabel</translation>
    </message>
    <message>
        <source>&lt;&lt; add to dictionary</source>
        <translation>&lt;&lt; 添加到词典</translation>
    </message>
    <message>
        <source>replace with:</source>
        <translation>替换为：</translation>
    </message>
    <message>
        <source>replace once</source>
        <translation>替换</translation>
    </message>
    <message>
        <source>replace all</source>
        <translation>全部替换</translation>
    </message>
    <message>
        <source>ignore once</source>
        <translation>忽略</translation>
    </message>
    <message>
        <source>ignore all</source>
        <translation>全部忽略</translation>
    </message>
    <message>
        <source>cancel</source>
        <translation>取消</translation>
    </message>
</context>
<context>
    <name>SpellCheckedTextEdit</name>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Cut</source>
        <translation>剪切(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <source>Add to dictionary</source>
        <translation>添加到词典</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is accepted until the program ends, but it could not be saved in your dictionary (%2).</source>
        <translation>“%1”在程序结束前都算作正确，但没能存入你的词典（%2）。</translation>
    </message>
</context>
<context>
    <name>TextEdit</name>
    <message>
        <source>Lenmoss cannot save your transcript in
%1

%2

Nothing is lost: it is kept in a recovery file. Save it elsewhere with File &gt; Save As (Ctrl+Shift+S).</source>
        <translation>Lenmoss 无法把听写稿保存到
%1

%2

没有丢失任何内容：它保存在恢复文件中。请用“文件 &gt; 另存为”（Ctrl+Shift+S）保存到别处。</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>听写稿</translation>
    </message>
    <message>
        <source>Paragraph Style</source>
        <translation>段落样式</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>字号</translation>
    </message>
    <message>
        <source>Spelling Dictionary</source>
        <translation>拼写词典</translation>
    </message>
    <message>
        <source>More Tools</source>
        <translation>更多工具</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>Save &amp;As...</source>
        <translation>另存为(&amp;A)...</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>编辑(&amp;E)</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>全选(&amp;A)</translation>
    </message>
    <message>
        <source>F&amp;ormat</source>
        <translation>格式(&amp;O)</translation>
    </message>
    <message>
        <source>Paragraph &amp;Style...</source>
        <translation>段落样式(&amp;S)...</translation>
    </message>
    <message>
        <source>&amp;Font...</source>
        <translation>字体(&amp;F)...</translation>
    </message>
    <message>
        <source>Font Si&amp;ze...</source>
        <translation>字号(&amp;Z)...</translation>
    </message>
    <message>
        <source>&amp;Check</source>
        <translation>检查(&amp;C)</translation>
    </message>
    <message>
        <source>Hint: the &amp;First Letters</source>
        <translation>提示：首字母(&amp;F)</translation>
    </message>
    <message>
        <source>Hint: the &amp;Next Word</source>
        <translation>提示：下一个词(&amp;N)</translation>
    </message>
    <message>
        <source>Hint: the Whole &amp;Answer</source>
        <translation>提示：完整答案(&amp;A)</translation>
    </message>
    <message>
        <source>Hint: &amp;Hear the Word</source>
        <translation>提示：单独听这个词(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;Lesson Results...</source>
        <translation>本课成绩(&amp;L)...</translation>
    </message>
    <message>
        <source>&amp;Reference Text...</source>
        <translation>参考文本(&amp;R)...</translation>
    </message>
    <message>
        <source>Spelling &amp;Dictionary</source>
        <translation>拼写词典(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Player</source>
        <translation>播放器(&amp;P)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>帮助(&amp;H)</translation>
    </message>
    <message>
        <source>File Actions</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>新建(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Open...</source>
        <translation>打开(&amp;O)...</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>保存(&amp;S)</translation>
    </message>
    <message>
        <source>&amp;Print...</source>
        <translation>打印(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Export PDF...</source>
        <translation>导出 PDF(&amp;E)...</translation>
    </message>
    <message>
        <source>Edit Actions</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>&amp;Undo</source>
        <translation>撤销(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Redo</source>
        <translation>重做(&amp;R)</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>剪切(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>复制(&amp;C)</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>粘贴(&amp;P)</translation>
    </message>
    <message>
        <source>Format Actions</source>
        <translation>格式</translation>
    </message>
    <message>
        <source>&amp;Bold</source>
        <translation>粗体(&amp;B)</translation>
    </message>
    <message>
        <source>&amp;Italic</source>
        <translation>斜体(&amp;I)</translation>
    </message>
    <message>
        <source>&amp;Underline</source>
        <translation>下划线(&amp;U)</translation>
    </message>
    <message>
        <source>&amp;Left</source>
        <translation>左对齐(&amp;L)</translation>
    </message>
    <message>
        <source>C&amp;enter</source>
        <translation>居中(&amp;E)</translation>
    </message>
    <message>
        <source>&amp;Right</source>
        <translation>右对齐(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Justify</source>
        <translation>两端对齐(&amp;J)</translation>
    </message>
    <message>
        <source>&amp;Color...</source>
        <translation>颜色(&amp;C)...</translation>
    </message>
    <message>
        <source>Lenmoss Actions</source>
        <translation>工具</translation>
    </message>
    <message>
        <source>&amp;Spell Check...</source>
        <translation>拼写检查(&amp;S)...</translation>
    </message>
    <message>
        <source>Look Up the &amp;Pronunciation...</source>
        <translation>音标查词(&amp;P)...</translation>
    </message>
    <message>
        <source>&amp;Compare with a Text...</source>
        <translation>文本比较(&amp;C)...</translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation>未命名</translation>
    </message>
    <message>
        <source>Transcript of %1</source>
        <translation>%1 的听写稿</translation>
    </message>
    <message>
        <source>%1[*] - Lenmoss</source>
        <translation>%1[*] - Lenmoss复读机软件</translation>
    </message>
    <message>
        <source>Open File...</source>
        <translation>打开文件...</translation>
    </message>
    <message>
        <source>HTML-Files (*.htm *.html);;All Files (*)</source>
        <translation>HTML 文件 (*.htm *.html);;所有文件 (*)</translation>
    </message>
    <message>
        <source>Only .html, .htm, .odt and .txt files can be written.</source>
        <translation>只能保存为 .html、.htm、.odt 或 .txt 文件。</translation>
    </message>
    <message>
        <source>The document could not be converted.</source>
        <translation>无法转换文档。</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>The text could not be saved in
%1

%2

It is still here: save it elsewhere with &quot;Save as&quot;.</source>
        <translation>无法将文本保存到
%1

%2

文本仍在编辑器中：请用“另存为”保存到别处。</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>另存为...</translation>
    </message>
    <message>
        <source>Print Document</source>
        <translation>打印文档</translation>
    </message>
    <message>
        <source>Finished</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>The spell check has finished.</source>
        <translation>拼写检查已完成。</translation>
    </message>
    <message>
        <source>The guide has been modified.</source>
        <translation>使用指南已被修改。</translation>
    </message>
    <message>
        <source>The new document has been modified.</source>
        <translation>新文档已被修改。</translation>
    </message>
    <message>
        <source>The transcript “%1” of “%2” has been modified.</source>
        <translation>“%2”的听写稿“%1”已被修改。</translation>
    </message>
    <message>
        <source>The document “%1” has been modified.</source>
        <translation>文档“%1”已被修改。</translation>
    </message>
    <message>
        <source>Do you want to save your changes?</source>
        <translation>是否保存所做的修改？</translation>
    </message>
    <message>
        <source>Lenmoss</source>
        <translation>Lenmoss</translation>
    </message>
    <message>
        <source>“%1” is not a text document. The editor opens HTML and plain text files; recordings open in the player.</source>
        <translation>“%1”不是文本文档。编辑器只能打开 HTML 和纯文本文件；录音请在播放器中打开。</translation>
    </message>
    <message>
        <source>HTML files (*.html *.htm);;ODF files (*.odt);;Text files (*.txt)</source>
        <translation>HTML 文件 (*.html *.htm);;ODF 文件 (*.odt);;文本文件 (*.txt)</translation>
    </message>
    <message>
        <source>“%1” beside the recording was not written by Lenmoss, so it is left as it is.
Your transcript of this recording is kept in “%2”.</source>
        <translation>录音旁的“%1”不是由 Lenmoss 写入的，因此保持原样。
此录音的听写稿保存在“%2”中。</translation>
    </message>
    <message>
        <source>Lenmoss did not open “%1”: %2
This is not a page a dictation needs; it was left as it is.</source>
        <translation>Lenmoss 没有打开“%1”：%2
听写不需要这样的页面；文件保持原样。</translation>
    </message>
    <message>
        <source>Spelling</source>
        <translation>拼写检查</translation>
    </message>
    <message>
        <source>English (UK)</source>
        <translation>英式英语</translation>
    </message>
    <message>
        <source>English (US)</source>
        <translation>美式英语</translation>
    </message>
    <message>
        <source>A new transcript was not started: “%1” could not be renamed to keep it.
%2</source>
        <translation>没有开始新的听写稿：无法重命名“%1”以保留它。
%2</translation>
    </message>
    <message>
        <source>A new transcript of “%1” is started; the earlier one is kept as “%2”.</source>
        <translation>已为“%1”开始新的听写稿；之前的保留为“%2”。</translation>
    </message>
    <message>
        <source>Lenmoss cannot keep a recovery copy of your text in
%1

%2

You can go on typing; save your text to keep it.</source>
        <translation>Lenmoss 无法在以下位置保存文本的恢复副本：
%1

%2

您可以继续输入；请保存文本以免丢失。</translation>
    </message>
    <message>
        <source>A recovery file could not be read. It was kept, renamed, and nothing was deleted:

%1</source>
        <translation>有一个恢复文件无法读取。它已被改名保留，没有删除任何内容：

%1</translation>
    </message>
    <message>
        <source>a new document</source>
        <translation>新文档</translation>
    </message>
    <message>
        <source>none</source>
        <translation>无</translation>
    </message>
    <message>
        <source>Recover unsaved text</source>
        <translation>恢复未保存的文本</translation>
    </message>
    <message>
        <source>Lenmoss ended before this text was saved.

Transcript: %1
Recording: %2
Last change: %3

%4</source>
        <translation>Lenmoss 在保存这段文本之前退出了。

听写稿：%1
录音：%2
最后修改：%3

%4</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>恢复</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>放弃</translation>
    </message>
    <message>
        <source>Later</source>
        <translation>以后再说</translation>
    </message>
    <message>
        <source>Delete this unsaved text for good? It cannot be brought back.</source>
        <translation>永久删除这段未保存的文本？删除后无法找回。</translation>
    </message>
    <message>
        <source>“%1” was changed after this text was typed. Restore the text as a new document (it leaves the file as it is)?</source>
        <translation>输入这段文本之后，“%1”已被修改。是否将文本恢复为新文档（该文件保持原样）？</translation>
    </message>
    <message>
        <source>The unsaved text cannot be shown: %1</source>
        <translation>无法显示未保存的文本：%1</translation>
    </message>
    <message>
        <source>Check the Sentence</source>
        <translation>检查句子</translation>
    </message>
    <message>
        <source>Check the sentence you are typing against its answer (Ctrl+Return)</source>
        <translation>用答案检查你正在输入的句子（Ctrl+Return）</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>检查</translation>
    </message>
    <message>
        <source>Open a recording to see its results.</source>
        <translation>打开一个录音才能看到它的成绩。</translation>
    </message>
    <message>
        <source>Reference Text</source>
        <translation>参考文本</translation>
    </message>
    <message>
        <source>Text Files (*.txt);;All Files (*)</source>
        <translation>文本文件 (*.txt);;所有文件 (*)</translation>
    </message>
    <message>
        <source>The whole transcript is now checked against %1 when no sentence with subtitles is drilled.</source>
        <translation>没有练习带字幕的句子时，整篇听写会和 %1 对照检查。</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准</translation>
    </message>
    <message>
        <source>Bullet List (Disc)</source>
        <translation>项目符号列表（实心圆）</translation>
    </message>
    <message>
        <source>Bullet List (Circle)</source>
        <translation>项目符号列表（空心圆）</translation>
    </message>
    <message>
        <source>Bullet List (Square)</source>
        <translation>项目符号列表（方块）</translation>
    </message>
    <message>
        <source>Ordered List (Decimal)</source>
        <translation>编号列表（数字）</translation>
    </message>
    <message>
        <source>Ordered List (Alpha lower)</source>
        <translation>编号列表（小写字母）</translation>
    </message>
    <message>
        <source>Ordered List (Alpha upper)</source>
        <translation>编号列表（大写字母）</translation>
    </message>
    <message>
        <source>Ordered List (Roman lower)</source>
        <translation>编号列表（小写罗马数字）</translation>
    </message>
    <message>
        <source>Ordered List (Roman upper)</source>
        <translation>编号列表（大写罗马数字）</translation>
    </message>
    <message>
        <source>The folder cannot be written.</source>
        <translation>该文件夹不可写入。</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>该文件夹不存在。</translation>
    </message>
    <message>
        <source>Your transcript is kept in your own folder: %1</source>
        <translation>你的听写稿保存在你自己的文件夹中：%1</translation>
    </message>
    <message>
        <source>Your transcripts of the recordings in %1 cannot be saved beside them: %2
They are kept in your own folder instead, %3, where Lenmoss finds them when you open the recordings again; File &gt; Save As puts one where you like.</source>
        <translation>%1 中录音的听写稿无法保存在录音旁边：%2
它们改为保存在你自己的文件夹 %3 中，再次打开这些录音时 Lenmoss 会在那里找到它们；“文件 &gt; 另存为”可以把它放到你想要的地方。</translation>
    </message>
    <message>
        <source>Pronunciation</source>
        <translation>发音</translation>
    </message>
    <message>
        <source>Compare</source>
        <translation>比较</translation>
    </message>
</context>
<context>
    <name>VideoDecodeThread</name>
    <message>
        <source>VideoDecodeThread:: run.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoDecodeThread:: No more packets.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoDecodeThread:: Flushing the buffers.
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>VideoDecodeThread:: ended.
</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>accessiblecontrols</name>
    <message>
        <source>silenced</source>
        <translation>已静音</translation>
    </message>
    <message>
        <source>Player Controls</source>
        <translation>播放器控制</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>播放位置</translation>
    </message>
    <message>
        <source>Where the recording is; the arrow keys go 30 seconds back or on</source>
        <translation>录音当前的位置；方向键后退或前进 30 秒</translation>
    </message>
    <message>
        <source>Waveform</source>
        <translation>波形</translation>
    </message>
    <message>
        <source>The sound of the whole recording, without a loop</source>
        <translation>整段录音的声音，没有复读段</translation>
    </message>
    <message>
        <source>The loop from %1 to %2</source>
        <translation>复读段从 %1 到 %2</translation>
    </message>
    <message>
        <source>Open a Recording…</source>
        <translation>打开录音…</translation>
    </message>
    <message>
        <source>Choose a video or sound file to practise with (Ctrl+O)</source>
        <translation>选择一个视频或音频文件来练习（Ctrl+O）</translation>
    </message>
</context>
<context>
    <name>align::Aligning</name>
    <message>
        <source>The transcript does not match the recording: only %1 of its %2 sentences were found in the speech.</source>
        <translation>文稿与录音不符：它的 %2 个句子中只有 %1 个在语音中找到。</translation>
    </message>
    <message>
        <source>The transcript and the recording differ near sentence %1: the recording says more there than the transcript.</source>
        <translation>文稿与录音在第 %1 句附近不同：录音在那里说的比文稿多。</translation>
    </message>
    <message>
        <source>The recording&apos;s sound cannot be decoded.</source>
        <translation>无法解码录音的声音。</translation>
    </message>
    <message>
        <source>The transcript cannot be prepared for aligning (the temporary folder cannot be written).</source>
        <translation>无法为对齐准备文稿（临时文件夹无法写入）。</translation>
    </message>
    <message>
        <source>The transcript does not match the recording: only %1 of its %2 sentences are short enough to be said in a stretch of the recording.</source>
        <translation>文稿与录音不符：它的 %2 个句子中只有 %1 个短到能在录音的一段中说完。</translation>
    </message>
    <message>
        <source>The transcript does not match the recording: none of its sentences can be said in a stretch of the recording.</source>
        <translation>文稿与录音不符：它的句子没有一句能在录音的一段中说完。</translation>
    </message>
    <message>
        <source>The transcript does not match the recording: its %1 sentences are far more than a recording of %2 can say.</source>
        <translation>文稿与录音不符：它的 %1 个句子远远多于一段 %2 的录音所能说出的。</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 分钟</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 秒</translation>
    </message>
    <message>
        <source>The transcript holds no sentence.</source>
        <translation>文稿中没有句子。</translation>
    </message>
</context>
<context>
    <name>av</name>
    <message>
        <source>The recording cannot be opened.</source>
        <translation>无法打开该录音。</translation>
    </message>
    <message>
        <source>The recording cannot be read.</source>
        <translation>无法读取该录音。</translation>
    </message>
    <message>
        <source>The recording has no sound.</source>
        <translation>这个录音没有声音。</translation>
    </message>
    <message>
        <source>The recording&apos;s sound cannot be decoded.</source>
        <translation>无法解码该录音的声音。</translation>
    </message>
</context>
<context>
    <name>checking::CheckPane</name>
    <message>
        <source>Checked: all %1 sentences of the reference.</source>
        <translation>已检查：参考文本的全部 %1 句。</translation>
    </message>
    <message>
        <source>Checked: the %1 of %2 sentences of the reference you have typed so far; %3 to go.</source>
        <translation>已检查：参考文本 %2 句中你目前已输入的 %1 句；还剩 %3 句。</translation>
    </message>
    <message>
        <source>Check Results</source>
        <translation>检查结果</translation>
    </message>
    <message>
        <source>%1 missing</source>
        <translation>漏了 %1 个</translation>
    </message>
    <message>
        <source>%1 misspelt</source>
        <translation>拼错 %1 个</translation>
    </message>
    <message>
        <source>%1 sounding alike</source>
        <translation>同音词 %1 个</translation>
    </message>
    <message>
        <source>%1 in another form</source>
        <translation>词形不对 %1 个</translation>
    </message>
    <message>
        <source>%1 extra</source>
        <translation>多了 %1 个</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>检查</translation>
    </message>
    <message>
        <source>Check the sentence you are typing against its answer (Ctrl+Return)</source>
        <translation>用答案检查你正在输入的句子（Ctrl+Return）</translation>
    </message>
    <message>
        <source>First Letters</source>
        <translation>首字母</translation>
    </message>
    <message>
        <source>The first letters of the next word you have not got right (Ctrl+1)</source>
        <translation>下一个没写对的词的开头几个字母（Ctrl+1）</translation>
    </message>
    <message>
        <source>Next Word</source>
        <translation>下一个词</translation>
    </message>
    <message>
        <source>The next word you have not got right (Ctrl+2)</source>
        <translation>下一个没写对的词（Ctrl+2）</translation>
    </message>
    <message>
        <source>Show Answer</source>
        <translation>显示答案</translation>
    </message>
    <message>
        <source>The whole answer (Ctrl+3)</source>
        <translation>完整答案（Ctrl+3）</translation>
    </message>
    <message>
        <source>Hear the Word</source>
        <translation>听这个词</translation>
    </message>
    <message>
        <source>The next word you have not got right, played alone (Ctrl+4)</source>
        <translation>单独播放下一个没写对的词（Ctrl+4）</translation>
    </message>
    <message>
        <source>Click a word of the answer to hear it alone.</source>
        <translation>点击答案中的词可单独听它。</translation>
    </message>
    <message>
        <source>Lesson Results…</source>
        <translation>本课成绩…</translation>
    </message>
    <message>
        <source>Every sentence checked, the words missed most, day by day</source>
        <translation>检查过的每个句子、最常错的词、每天的成绩</translation>
    </message>
    <message>
        <source>Reference Text…</source>
        <translation>参考文本…</translation>
    </message>
    <message>
        <source>A text file to check the whole transcript against, for recordings without subtitles</source>
        <translation>用来检查整篇听写的文本文件，适用于没有字幕的录音</translation>
    </message>
    <message>
        <source>What Counts</source>
        <translation>计分规则</translation>
    </message>
    <message>
        <source>What the check does not count against you</source>
        <translation>检查时哪些差别不算错</translation>
    </message>
    <message>
        <source>Ignore Capital Letters</source>
        <translation>不计大小写</translation>
    </message>
    <message>
        <source>Ignore Punctuation</source>
        <translation>不计标点</translation>
    </message>
    <message>
        <source>Curly and Straight Quotes Alike</source>
        <translation>弯引号和直引号视为相同</translation>
    </message>
    <message>
        <source>Hyphens and Dashes Alike</source>
        <translation>连字符和破折号视为相同</translation>
    </message>
    <message>
        <source>Numbers in Digits or Words Alike</source>
        <translation>数字和英文数词视为相同</translation>
    </message>
    <message>
        <source>Other Writings of the Same Thing Alike ($5, Five Dollars; Colour, Color)</source>
        <translation>同一事物的不同写法视为相同（$5 与 five dollars；colour 与 color）</translation>
    </message>
    <message>
        <source>in the other&apos;s place: %1</source>
        <translation>与相邻词位置颠倒：%1</translation>
    </message>
    <message>
        <source>%1 in the wrong order</source>
        <translation>%1 个词顺序颠倒</translation>
    </message>
    <message>
        <source>Type the sentence you hear, then Ctrl+Return to check it.</source>
        <translation>输入你听到的句子，然后按 Ctrl+Return 检查。</translation>
    </message>
    <message>
        <source>Hint: %1</source>
        <translation>提示：%1</translation>
    </message>
    <message>
        <source>%1 of %2 words right</source>
        <translation>%2 个词中对了 %1 个</translation>
    </message>
    <message>
        <source>%1 of %2 words right (the answer&apos;s %3 and the %4 extra)</source>
        <translation>%2 个词中对了 %1 个（答案的 %3 个词和多写的 %4 个）</translation>
    </message>
    <message>
        <source>%1 wrong</source>
        <translation>%1 个写成了别的词</translation>
    </message>
    <message>
        <source>hints: %1</source>
        <translation>提示：%1 次</translation>
    </message>
    <message>
        <source>Sentence %1</source>
        <translation>第 %1 句</translation>
    </message>
    <message>
        <source>The whole text</source>
        <translation>全文</translation>
    </message>
    <message>
        <source>Yours:</source>
        <translation>你写的：</translation>
    </message>
    <message>
        <source>Answer:</source>
        <translation>答案：</translation>
    </message>
</context>
<context>
    <name>checking::DictationChecker</name>
    <message>
        <source>Nothing you typed matches the reference text yet.</source>
        <translation>你输入的内容还没有与参考文本相符的。</translation>
    </message>
    <message>
        <source>This paragraph matches none of the sentences. Type each sentence in a paragraph of its own while it is drilled.</source>
        <translation>这一段与任何句子都不匹配。练习每一句时，请把它单独写成一段。</translation>
    </message>
    <message>
        <source>%1 cannot be read.</source>
        <translation>无法读取 %1。</translation>
    </message>
    <message>
        <source>%1 is too large for a reference text.</source>
        <translation>%1 太大，不能作为参考文本。</translation>
    </message>
    <message>
        <source>%1 is not a text file.</source>
        <translation>%1 不是文本文件。</translation>
    </message>
    <message>
        <source>There is nothing to check against: drill a sentence that has subtitles, or import a reference text for the whole transcript.</source>
        <translation>没有可以对照的答案：请练习带字幕的句子，或导入整篇听写的参考文本。</translation>
    </message>
    <message>
        <source>The check is not kept: no recording is open.</source>
        <translation>这次检查没有保存：没有打开录音。</translation>
    </message>
    <message>
        <source>The check is not kept in your progress: %1</source>
        <translation>这次检查没有记入你的进度：%1</translation>
    </message>
    <message>
        <source>Every word is right: there is nothing to hint at.</source>
        <translation>每个词都对了，没有可以提示的。</translation>
    </message>
    <message>
        <source>Words are heard one by one in a lesson made from the recording&apos;s transcript (a text file of the same name beside it, or one chosen with Reference Text…); this sentence&apos;s words are not known in its sound.</source>
        <translation>只有用录音的文稿做成的课（录音旁边同名的文本文件，或用“参考文本…”选的文件）才能一个词一个词地听；这一句的词在录音里的位置不知道。</translation>
    </message>
    <message>
        <source>word %1 of the answer, played alone</source>
        <translation>答案的第 %1 个词，单独播放</translation>
    </message>
</context>
<context>
    <name>checking::LessonResultsDialog</name>
    <message>
        <source>Mean of the day&apos;s checks</source>
        <translation>当天检查的平均分</translation>
    </message>
    <message>
        <source>Lesson Results — %1</source>
        <translation>本课成绩 — %1</translation>
    </message>
    <message>
        <source>No sentence of this recording has been checked yet.</source>
        <translation>这个录音还没有检查过任何句子。</translation>
    </message>
    <message>
        <source>The lesson: %1 %</source>
        <translation>本课：%1 %</translation>
    </message>
    <message>
        <source>The words right in your latest check of the sentence you checked, of its words and the extra ones you typed.</source>
        <translation>你最近一次检查这一句时写对的词，占这一句的词和你多写的词的比例。</translation>
    </message>
    <message>
        <source>The words right in your latest check of each of the %1 sentences you checked, of their words and the extra ones you typed.</source>
        <translation>你检查过的 %1 个句子中，每句最近一次检查写对的词，占这些句子的词和你多写的词的比例。</translation>
    </message>
    <message>
        <source>Sentence</source>
        <translation>句子</translation>
    </message>
    <message>
        <source>Last</source>
        <translation>最近</translation>
    </message>
    <message>
        <source>Best</source>
        <translation>最好</translation>
    </message>
    <message>
        <source>Checks</source>
        <translation>检查次数</translation>
    </message>
    <message>
        <source>Hints</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>whole text</source>
        <translation>全文</translation>
    </message>
    <message>
        <source>Missed most often</source>
        <translation>最常错的词</translation>
    </message>
    <message>
        <source>Day by day</source>
        <translation>每天的成绩</translation>
    </message>
    <message>
        <source>Day</source>
        <translation>日期</translation>
    </message>
</context>
<context>
    <name>drill</name>
    <message>
        <source>No cue in it could be read.</source>
        <translation>其中没有能读取的字幕条目。</translation>
    </message>
    <message>
        <source>The recording&apos;s sound cannot be decoded.</source>
        <translation>无法解码该录音的声音。</translation>
    </message>
    <message>
        <source>The recording&apos;s sound is too short to find pauses in.</source>
        <translation>该录音的声音太短，无法查找停顿。</translation>
    </message>
    <message>
        <source>This kind of subtitles cannot be read.</source>
        <translation>无法读取这种字幕。</translation>
    </message>
    <message>
        <source>The file cannot be opened as subtitles.</source>
        <translation>无法将该文件作为字幕打开。</translation>
    </message>
    <message>
        <source>The file cannot be read.</source>
        <translation>无法读取该文件。</translation>
    </message>
    <message>
        <source>The file is too large to be subtitles.</source>
        <translation>该文件太大，不是字幕文件。</translation>
    </message>
    <message>
        <source>The file holds no text subtitles.</source>
        <translation>该文件中没有文字字幕。</translation>
    </message>
    <message>
        <source>Some lines of %1 are not UTF-8 text: they were read as Windows-1252.</source>
        <translation>%1 中有些行不是 UTF-8 文本，已按 Windows-1252 读取。</translation>
    </message>
</context>
<context>
    <name>drill::SentenceDrill</name>
    <message>
        <source>The transcript %1 cannot be read.</source>
        <translation>无法读取文稿 %1。</translation>
    </message>
    <message>
        <source>The transcript %1 was not used: %2</source>
        <translation>未使用文稿 %1：%2</translation>
    </message>
    <message>
        <source>No subtitles were found for this recording, and no speech in its sound.</source>
        <translation>没有找到这个录音的字幕，它的声音里也没有语音。</translation>
    </message>
    <message>
        <source>No subtitles were found for this recording. %1</source>
        <translation>没有找到这个录音的字幕。%1</translation>
    </message>
    <message>
        <source>The subtitles in %1 cannot be read, and the recording&apos;s sound holds no speech.</source>
        <translation>无法读取 %1 中的字幕，录音的声音里也没有语音。</translation>
    </message>
    <message>
        <source>The subtitles in %1 cannot be read. %2</source>
        <translation>无法读取 %1 中的字幕。%2</translation>
    </message>
</context>
<context>
    <name>drillchoices</name>
    <message>
        <source>Always</source>
        <translation>一直重复</translation>
    </message>
    <message>
        <source>Once</source>
        <translation>一遍</translation>
    </message>
    <message>
        <source>%1 Times</source>
        <translation>%1 遍</translation>
    </message>
    <message>
        <source>None</source>
        <translation>不停顿</translation>
    </message>
    <message>
        <source>Go On to the Next</source>
        <translation>进入下一句</translation>
    </message>
    <message>
        <source>Stay on the Sentence</source>
        <translation>停在本句</translation>
    </message>
</context>
<context>
    <name>helppage</name>
    <message>
        <source>(no key)</source>
        <translation>（无按键）</translation>
    </message>
</context>
<context>
    <name>htmlguard</name>
    <message>
        <source>it holds more than %1 elements.</source>
        <translation>其中的元素超过 %1 个。</translation>
    </message>
    <message>
        <source>its elements are nested more than %1 deep.</source>
        <translation>其元素嵌套超过 %1 层。</translation>
    </message>
    <message>
        <source>it has tables inside tables more than %1 deep.</source>
        <translation>其表格嵌套超过 %1 层。</translation>
    </message>
</context>
<context>
    <name>lessonmap::LessonMap</name>
    <message>
        <source>not in the recording</source>
        <translation>录音里没有</translation>
    </message>
    <message>
        <source>checked, best %1 %</source>
        <translation>已检查，最好 %1 %</translation>
    </message>
    <message>
        <source>typed</source>
        <translation>已写</translation>
    </message>
    <message>
        <source>heard</source>
        <translation>已听</translation>
    </message>
    <message>
        <source>not heard yet</source>
        <translation>还没听</translation>
    </message>
    <message numerus="yes">
        <source>, %n hint(s)</source>
        <translation>
            <numerusform>，%n 个提示</numerusform>
        </translation>
    </message>
    <message>
        <source>Sentence %1</source>
        <translation>第 %1 句</translation>
    </message>
    <message>
        <source>, at %1</source>
        <translation>，在 %1</translation>
    </message>
    <message>
        <source>, being drilled</source>
        <translation>，正在练习</translation>
    </message>
    <message>
        <source>(hidden until checked)</source>
        <translation>（检查后显示）</translation>
    </message>
    <message>
        <source>#</source>
        <translation>#</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>时间</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>文字</translation>
    </message>
</context>
<context>
    <name>lessonmap::LessonMapView</name>
    <message>
        <source>Lesson map</source>
        <translation>课程地图</translation>
    </message>
    <message>
        <source>The lesson&apos;s sentences: a click or Return drills one</source>
        <translation>这一课的句子：单击或按回车练习那一句</translation>
    </message>
</context>
<context>
    <name>lessons</name>
    <message>
        <source>%1 is not a database file.</source>
        <translation>%1 不是数据库文件。</translation>
    </message>
    <message>
        <source>The lesson data was written by a newer Lenmoss.</source>
        <translation>课程数据由更新版本的 Lenmoss 写入。</translation>
    </message>
    <message>
        <source>The lesson data is damaged (its version is %1).</source>
        <translation>课程数据已损坏（其版本号为 %1）。</translation>
    </message>
</context>
<context>
    <name>mediaerrors</name>
    <message>
        <source>Details: %1</source>
        <translation>详细信息：%1</translation>
    </message>
    <message>
        <source>Lenmoss could not play “%1”.

This file could not be opened: %2</source>
        <translation>Lenmoss 无法播放“%1”。

无法打开此文件：%2</translation>
    </message>
    <message>
        <source>Lenmoss stopped playing “%1”.

The file could not be read any further: it may be damaged, or it lies on a drive or network folder that went away. Press play to try again from where it stopped.</source>
        <translation>Lenmoss 已停止播放“%1”。

无法继续读取此文件：文件可能已损坏，或所在的磁盘或网络文件夹已断开。按播放键可从停止处重试。</translation>
    </message>
    <message>
        <source>a picture</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>a PDF document</source>
        <translation>PDF 文档</translation>
    </message>
    <message>
        <source>a zip archive or an office document</source>
        <translation>压缩包或办公文档</translation>
    </message>
    <message>
        <source>text</source>
        <translation>文本</translation>
    </message>
    <message>
        <source>it does not exist. It may have been moved or deleted, or lie on a drive that is not connected.</source>
        <translation>文件不存在。它可能已被移动或删除，或位于未连接的磁盘上。</translation>
    </message>
    <message>
        <source>you have no permission to read it.</source>
        <translation>您没有读取它的权限。</translation>
    </message>
    <message>
        <source>it is empty.</source>
        <translation>文件是空的。</translation>
    </message>
    <message>
        <source>there was not enough memory. Close other programs and try again.</source>
        <translation>内存不足。请关闭其他程序后重试。</translation>
    </message>
    <message>
        <source>it could not be read. It may be damaged, or lie on a drive that went away.</source>
        <translation>无法读取。文件可能已损坏，或所在的磁盘已断开。</translation>
    </message>
    <message>
        <source>it is not a video or audio file Lenmoss can play (it looks like %1).</source>
        <translation>它不是 Lenmoss 能播放的视频或音频文件（看起来是%1）。</translation>
    </message>
    <message>
        <source>it is not a video or audio file Lenmoss can play, or it is damaged or incomplete.</source>
        <translation>它不是 Lenmoss 能播放的视频或音频文件，或者已损坏或不完整。</translation>
    </message>
</context>
<context>
    <name>practice::LessonController</name>
    <message>
        <source>The sentences are still being found in the recording&apos;s sound.</source>
        <translation>仍在从录音的声音中查找句子。</translation>
    </message>
</context>
<context>
    <name>progress::ProgressWindow</name>
    <message>
        <source>Progress - Lenmoss</source>
        <translation>进步 - Lenmoss复读机软件</translation>
    </message>
    <message>
        <source>No sentence has been checked yet: the charts fill as you check what you type (Ctrl+Return in the editor).</source>
        <translation>还没有检查过任何句子：检查你输入的内容后（在编辑器中按 Ctrl+Return），图表就会填满。</translation>
    </message>
    <message numerus="yes">
        <source>%n sentence(s) checked on %1 day(s) of the last year.</source>
        <translation>
            <numerusform>过去一年中有 %1 天练习，共检查了 %n 句。</numerusform>
        </translation>
    </message>
    <message>
        <source>Export CSV…</source>
        <translation>导出 CSV…</translation>
    </message>
    <message>
        <source>Export PNG…</source>
        <translation>导出 PNG…</translation>
    </message>
    <message>
        <source>Sentences checked and words typed, each day</source>
        <translation>每天检查的句子和输入的单词</translation>
    </message>
    <message>
        <source>Sentences checked</source>
        <translation>检查的句子</translation>
    </message>
    <message>
        <source>Words typed</source>
        <translation>输入的单词</translation>
    </message>
    <message>
        <source>Score: each day, and the trend over a week</source>
        <translation>得分：每天的得分和一周的趋势</translation>
    </message>
    <message>
        <source>Mean score of the day</source>
        <translation>当天的平均得分</translation>
    </message>
    <message>
        <source>Over the last 7 days</source>
        <translation>最近 7 天</translation>
    </message>
    <message>
        <source>Kinds of mistakes, week by week</source>
        <translation>每周的错误类型</translation>
    </message>
    <message>
        <source>Missing</source>
        <translation>遗漏</translation>
    </message>
    <message>
        <source>Extra</source>
        <translation>多余</translation>
    </message>
    <message>
        <source>Misspelt</source>
        <translation>拼写错误</translation>
    </message>
    <message>
        <source>Sounds alike</source>
        <translation>同音</translation>
    </message>
    <message>
        <source>Wrong form</source>
        <translation>词形错误</translation>
    </message>
    <message>
        <source>Wrong word</source>
        <translation>用错单词</translation>
    </message>
    <message>
        <source>Out of order</source>
        <translation>顺序颠倒</translation>
    </message>
    <message>
        <source>Sentences due for review, from today (%1)</source>
        <translation>到期要复习的句子，从今天（%1）起</translation>
    </message>
    <message>
        <source>Due</source>
        <translation>到期</translation>
    </message>
    <message>
        <source>Words missed most</source>
        <translation>最常听错的单词</translation>
    </message>
    <message>
        <source>%1 (once)</source>
        <translation>%1（一次）</translation>
    </message>
    <message>
        <source>%1 (%2 times)</source>
        <translation>%1（%2 次）</translation>
    </message>
    <message>
        <source>Double-click, or Return, to hear it again where it was last missed (%1)</source>
        <translation>双击或按回车，在上次听错的地方再听一遍（%1）</translation>
    </message>
    <message>
        <source>None yet</source>
        <translation>还没有</translation>
    </message>
    <message>
        <source>the picture could not be made</source>
        <translation>无法生成图片</translation>
    </message>
    <message>
        <source>Export CSV</source>
        <translation>导出 CSV</translation>
    </message>
    <message>
        <source>CSV Files (*.csv)</source>
        <translation>CSV 文件 (*.csv)</translation>
    </message>
    <message>
        <source>The figures could not be saved: %1</source>
        <translation>无法保存数据：%1</translation>
    </message>
    <message>
        <source>Export PNG</source>
        <translation>导出 PNG</translation>
    </message>
    <message>
        <source>PNG Pictures (*.png)</source>
        <translation>PNG 图片 (*.png)</translation>
    </message>
    <message>
        <source>The picture could not be saved: %1</source>
        <translation>无法保存图片：%1</translation>
    </message>
</context>
<context>
    <name>recovery</name>
    <message>
        <source>it is not a recovery file of this program.</source>
        <translation>它不是本程序的恢复文件。</translation>
    </message>
    <message>
        <source>it is incomplete or damaged.</source>
        <translation>它不完整或已损坏。</translation>
    </message>
    <message>
        <source>it is damaged.</source>
        <translation>它已损坏。</translation>
    </message>
    <message>
        <source>The recovery file could not be removed.</source>
        <translation>无法删除恢复文件。</translation>
    </message>
    <message>
        <source>it is far too large.</source>
        <translation>它太大了。</translation>
    </message>
    <message>
        <source>its name does not match its contents.</source>
        <translation>它的文件名与内容不符。</translation>
    </message>
    <message>
        <source>“%1” was set aside as “%2”: %3</source>
        <translation>“%1”已改名保留为“%2”：%3</translation>
    </message>
</context>
<context>
    <name>storage</name>
    <message>
        <source>The disk is full. Make room on it, or save the text on another disk.</source>
        <translation>磁盘已满。请腾出空间，或将文本保存到其他磁盘。</translation>
    </message>
    <message>
        <source>What was written could not be read back.</source>
        <translation>写入的内容无法读回。</translation>
    </message>
</context>
<context>
    <name>waveform</name>
    <message>
        <source>The recording&apos;s sound cannot be decoded.</source>
        <translation>无法解码该录音的声音。</translation>
    </message>
    <message>
        <source>The recording&apos;s sound is empty.</source>
        <translation>这个录音的声音是空的。</translation>
    </message>
</context>
<context>
    <name>waveform::WaveformView</name>
    <message>
        <source>The sound around the segment: drag the yellow handles to move its start and end, click to play from there, turn the wheel to zoom (Shift+wheel scrolls)</source>
        <translation>这一段及其前后的声音：拖动黄色把手移动起点和终点，单击从那里播放，滚动滚轮缩放（Shift+滚轮左右移动）</translation>
    </message>
</context>
</TS>
