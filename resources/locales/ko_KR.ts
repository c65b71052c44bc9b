<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>ProjectDialog</name>
    <message>
        <source>Open</source>
        <translation>열기</translation>
    </message>
</context>
<context>
    <name>WindowManager</name>
    <message>
        <source>Yes</source>
        <translation>예</translation>
    </message>
</context>
</TS>
