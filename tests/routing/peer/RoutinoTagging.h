#pragma once
// Routino's tagging rules for the comparison on real extracts: the highway
// types our road graph routes on (routing type 0: all but trunk roads,
// motorways, waterways and railways), open on foot whatever their access
// tags, with our one-way rule (oneway yes/1/true forward, -1/reverse
// backward, roundabouts forward); no barriers, areas or turn restrictions.
// Used with the profile "alike" of RoutinoProfile.h.

inline constexpr char kRoutinoGraphTagging[] = R"(<?xml version="1.0" encoding="UTF-8" ?>
<routino-tagging>
  <node>
  </node>
  <way>
    <if k="highway" v="path"> <output k="highway" v="path"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="footway"> <output k="highway" v="path"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="steps"> <output k="highway" v="path"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="bridleway"> <output k="highway" v="path"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="track"> <output k="highway" v="track"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="cycleway"> <output k="highway" v="cycleway"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="service"> <output k="highway" v="service"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="pedestrian"> <output k="highway" v="residential"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="living_street"> <output k="highway" v="residential"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="residential"> <output k="highway" v="residential"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="unclassified"> <output k="highway" v="unclassified"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="road"> <output k="highway" v="unclassified"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="tertiary"> <output k="highway" v="tertiary"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="tertiary_link"> <output k="highway" v="tertiary"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="secondary"> <output k="highway" v="secondary"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="secondary_link"> <output k="highway" v="secondary"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="primary"> <output k="highway" v="primary"/> <output k="foot" v="yes"/> </if>
    <if k="highway" v="primary_link"> <output k="highway" v="primary"/> <output k="foot" v="yes"/> </if>
    <if k="oneway" v="yes"> <output k="oneway" v="yes"/> </if>
    <if k="oneway" v="1"> <output k="oneway" v="yes"/> </if>
    <if k="oneway" v="true"> <output k="oneway" v="yes"/> </if>
    <if k="oneway" v="-1"> <output k="oneway" v="-1"/> </if>
    <if k="oneway" v="reverse"> <output k="oneway" v="-1"/> </if>
    <if k="junction" v="roundabout">
      <ifnot k="oneway" v="yes"> <ifnot k="oneway" v="1"> <ifnot k="oneway" v="true">
      <ifnot k="oneway" v="-1"> <ifnot k="oneway" v="reverse">
        <output k="oneway" v="yes"/>
      </ifnot> </ifnot> </ifnot> </ifnot> </ifnot>
    </if>
  </way>
  <relation>
  </relation>
</routino-tagging>
)";
