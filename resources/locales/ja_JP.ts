<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>ProjectDialog</name>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
</context>
<context>
    <name>WindowManager</name>
    <message>
        <source>Yes</source>
        <translation>はい</translation>
    </message>
</context>
</TS>
