<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>MainHostWindow</name>
    <message>
        <source>&amp;File</source>
        <translation>ファイル(&amp;F)</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>終了(&amp;Q)</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>ヘルプ(&amp;H)</translation>
    </message>
    <message>
        <source>&amp;About quillhub</source>
        <translation>quillhubについて(&amp;A)</translation>
    </message>
    <message>
        <source>About quillhub</source>
        <translation>quillhubについて</translation>
    </message>
    <message>
        <source>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;Desktop companion of the ORBIWand scanning pen.</source>
        <translation>&lt;b&gt;quillhub&lt;/b&gt; %1&lt;br&gt;スキャンペン ORBIWand のデスクトップアプリです。</translation>
    </message>
    <message>
        <source>Try without a pen</source>
        <translation>ペンなしで試す</translation>
    </message>
    <message>
        <source>Keyboard shortcuts</source>
        <translation>キーボードショートカット</translation>
    </message>
</context>
</TS>
